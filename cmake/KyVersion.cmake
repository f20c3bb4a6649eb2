# Version resources: each library and program carries its version block in the ELF section ".kyversion" of its own
# file, written at build time; GetFileVersionInfoW reads it back by path.
include_guard(GLOBAL)

# ky_add_version_resource(target DESCRIPTION text [DESCRIPTION_JA text] [VERSION x.y.z.w])
function(ky_add_version_resource target)
  cmake_parse_arguments(V "" "DESCRIPTION;DESCRIPTION_JA;VERSION" "" ${ARGN})
  if(NOT TARGET ${target})
    return()
  endif()
  # Inside the function: the include guard keeps file-level variables in the first includer's scope only.
  set(KY_VERSION_COMPANY "Orvane")
  set(KY_VERSION_PRODUCT "Merovant")
  set(KY_VERSION_COPYRIGHT_EN "Copyright (C) Orvane. All rights reserved.")
  set(KY_VERSION_COPYRIGHT_JA "Copyright (C) Orvane. All rights reserved.")
  if(NOT V_VERSION)
    set(V_VERSION "${PROJECT_VERSION}")
  endif()
  # Four parts, as Windows' version numbers have.
  string(REPLACE "." ";" parts "${V_VERSION}")
  list(LENGTH parts count)
  while(count LESS 4)
    list(APPEND parts 0)
    list(LENGTH parts count)
  endwhile()
  list(JOIN parts "." version)
  if(NOT V_DESCRIPTION_JA)
    set(V_DESCRIPTION_JA "${V_DESCRIPTION}")
  endif()
  get_target_property(kind ${target} TYPE)
  if(kind STREQUAL "EXECUTABLE")
    set(file_type app)
  else()
    set(file_type dll)
  endif()
  set(text "KYVERSION 1\\n")
  string(APPEND text "FILEVERSION ${version}\\nPRODUCTVERSION ${version}\\nTYPE ${file_type}\\n")
  foreach(lang 0411 0409)
    if(lang STREQUAL "0411")
      set(description "${V_DESCRIPTION_JA}")
      set(copyright "${KY_VERSION_COPYRIGHT_JA}")
    else()
      set(description "${V_DESCRIPTION}")
      set(copyright "${KY_VERSION_COPYRIGHT_EN}")
    endif()
    string(APPEND text "BLOCK ${lang}04b0\\n"
      "CompanyName=${KY_VERSION_COMPANY}\\n"
      "FileDescription=${description}\\n"
      "FileVersion=${version}\\n"
      "InternalName=${target}\\n"
      "LegalCopyright=${copyright}\\n"
      "OriginalFilename=$<TARGET_FILE_NAME:${target}>\\n"
      "ProductName=${KY_VERSION_PRODUCT}\\n"
      "ProductVersion=${version}\\n")
  endforeach()
  string(REPLACE "\"" "\\\"" text "${text}")
  set(out "${CMAKE_BINARY_DIR}/version/${target}_version.cpp")
  file(GENERATE OUTPUT "${out}" CONTENT
"// Generated at build time: the version block of ${target}.
__attribute__((section(\".kyversion\"), used)) static const char kyVersionBlock[] = \"${text}\";
")
  target_sources(${target} PRIVATE "${out}")
endfunction()

# The deliverables' blocks.
function(ky_add_version_resources)
  ky_add_version_resource(merovant DESCRIPTION "Merovant" DESCRIPTION_JA "Merovant")
  ky_add_version_resource(Kyrandel_Mesh DESCRIPTION "Kyrandel mesh library" DESCRIPTION_JA "Kyrandel メッシュ ライブラリ")
  ky_add_version_resource(Kyrandel_kernel DESCRIPTION "Kyrandel kernel library" DESCRIPTION_JA "Kyrandel カーネル ライブラリ")
  ky_add_version_resource(Kyrandel_core DESCRIPTION "Kyrandel core library" DESCRIPTION_JA "Kyrandel コア ライブラリ")
  ky_add_version_resource(Kyrandel_HLR DESCRIPTION "Kyrandel hidden-line library" DESCRIPTION_JA "Kyrandel 隠線処理ライブラリ")
  ky_add_version_resource(Kyrandel_UI DESCRIPTION "Kyrandel user-interface library" DESCRIPTION_JA "Kyrandel ユーザー インターフェイス ライブラリ")
  ky_add_version_resource(Quorvin DESCRIPTION "3dm import plug-in" DESCRIPTION_JA "3dm インポート プラグイン")
  ky_add_version_resource(merovant-send DESCRIPTION "Merovant message sender" DESCRIPTION_JA "Merovant メッセージ送信ツール")
endfunction()
