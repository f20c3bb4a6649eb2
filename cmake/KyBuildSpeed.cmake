# Cold-build speed. Most of a cold build is parsing the same standard, Boost and Qt headers again in every source,
# and on this kind of machine every process start costs tens of milliseconds of system time. Batches of sources
# (unity builds) parse those headers once per batch and start a quarter of the compiler processes.
include_guard(GLOBAL)

option(KY_UNITY_BUILD "Compile libraries and test folders in batches of sources (a cold build takes far less CPU)" ON)
set(KY_UNITY_BATCH_SIZE 8 CACHE STRING "Sources per batch of a unity build")

# ky_unity_build(target ...): compile these targets' sources in batches. A library made of object libraries
# (property KY_OBJECT_PARTS, as Kyrandel_core) has each part batched on its own.
function(ky_unity_build)
  if(NOT KY_UNITY_BUILD)
    return()
  endif()
  set(targets "")
  foreach(t ${ARGN})
    if(TARGET ${t})
      get_target_property(parts ${t} KY_OBJECT_PARTS)
      if(parts)
        list(APPEND targets ${parts})
      endif()
    endif()
    list(APPEND targets ${t})
  endforeach()
  foreach(t ${targets})
    if(TARGET ${t})
      set_target_properties(${t} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${KY_UNITY_BATCH_SIZE})
      # GCC takes a source included by its batch file for a header, and a test fixture in an anonymous namespace
      # then looks like a header's type with internal linkage.
      target_compile_options(${t} PRIVATE $<$<CXX_COMPILER_ID:GNU>:-Wno-subobject-linkage>)
    endif()
  endforeach()
endfunction()

# ky_unity_alone(target source ...): sources of target compiled on their own, outside any batch (file-local names
# that another source of the target also defines, or macros that must not reach the next source). Paths are
# relative to the calling folder or absolute. Kyrandel_core stands for its object libraries: they are made in its
# folder, where these properties are set.
function(ky_unity_alone target)
  if(NOT TARGET ${target})
    return()
  endif()
  set(files "")
  foreach(f ${ARGN})
    if(NOT IS_ABSOLUTE "${f}")
      set(f "${CMAKE_CURRENT_SOURCE_DIR}/${f}")
    endif()
    list(APPEND files "${f}")
  endforeach()
  set_source_files_properties(${files} TARGET_DIRECTORY ${target} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
endfunction()

# lld links the big shared libraries in a third of the CPU time of GNU ld.
option(KY_USE_LLD "Link with lld when it is installed" ON)
find_program(KY_LLD ld.lld)
if(KY_USE_LLD AND KY_LLD)
  add_link_options(-fuse-ld=lld)
endif()
