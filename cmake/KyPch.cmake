# Precompiled headers: the standard library, GoogleTest, openNURBS and the model headers cost 2-4 s in
# every translation unit that includes them; precompiled once per target they cost a fraction of that.
# Turn off with -DCMAKE_DISABLE_PRECOMPILE_HEADERS=ON (for instance to check that every file includes
# what it uses).

set(KY_PCH_STD
  <algorithm> <array> <cmath> <cstddef> <cstdint> <cstring> <functional> <limits> <map> <memory> <set>
  <stdexcept> <string> <utility> <vector>)

# ky_precompile(target [header ...]): the standard set plus the given headers.
function(ky_precompile target)
  target_precompile_headers(${target} PRIVATE ${KY_PCH_STD} ${ARGN})
endfunction()
