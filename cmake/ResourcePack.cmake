# quorvel_add_resource_pack(<target> <manifest> [BUILD_TIME] [DEPENDS targets...])
#
# Embeds the files a manifest lists into an object library <target>. Each
# manifest line is "TYPE NAME PATH"; blank lines and lines starting with '#'
# are skipped; "INCLUDE PATH" reads the lines of another manifest (its paths
# relative to its own folder). PATH may use ${VAR} references (expanded with
# the caller's variables, e.g. ${QUORVEL_CONTENT_DIR} for files the content
# tools make) and is taken relative to the manifest's folder when not
# absolute. The bytes are pulled in with the assembler's .incbin, so tens of
# megabytes cost nothing at compile time. Extra DEPENDS name the targets that
# produce the files.
#
# BUILD_TIME reads the manifest when the pack is built instead of when the
# project is configured: for manifests that include one the build writes
# (the content tools list what they made). The pack is then remade whenever
# a manifest it reads changes.
function(quorvel_add_resource_pack target manifest)
  cmake_parse_arguments(PACK "BUILD_TIME" "" "DEPENDS" ${ARGN})
  get_filename_component(manifest_abs "${manifest}" ABSOLUTE)
  set(out_dir "${CMAKE_CURRENT_BINARY_DIR}/${target}")
  file(MAKE_DIRECTORY "${out_dir}")
  if(PACK_BUILD_TIME)
    set(defines)
    foreach(var IN ITEMS QUORVEL_CONTENT_DIR CMAKE_SOURCE_DIR CMAKE_BINARY_DIR)
      list(APPEND defines "-D${var}=${${var}}")
    endforeach()
    # The manifests the pack reads: the listed one and what it includes that
    # the build makes (known to the caller through DEPENDS_FILES).
    get_property(extra_files GLOBAL PROPERTY QUORVEL_PACK_INPUTS_${target})
    add_custom_command(
      OUTPUT "${out_dir}/pack.S" "${out_dir}/pack.cpp"
      COMMAND ${CMAKE_COMMAND} ${defines} -DQUORVEL_PACK_TARGET=${target}
              -DQUORVEL_PACK_MANIFEST=${manifest_abs} -DQUORVEL_PACK_OUT=${out_dir}
              -P ${CMAKE_SOURCE_DIR}/cmake/ResourcePack.cmake
      DEPENDS "${manifest_abs}" ${extra_files} ${CMAKE_SOURCE_DIR}/cmake/ResourcePack.cmake
      COMMENT "Packing the resources of ${target}"
      VERBATIM)
  else()
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${manifest_abs}")
    _quorvel_write_pack_sources("${target}" "${manifest_abs}" "${out_dir}" files)
    set_source_files_properties("${out_dir}/pack.S" PROPERTIES OBJECT_DEPENDS "${files}")
  endif()
  add_library(${target} OBJECT "${out_dir}/pack.S" "${out_dir}/pack.cpp")
  target_include_directories(${target} PRIVATE ${CMAKE_SOURCE_DIR})
  if(PACK_DEPENDS)
    add_dependencies(${target} ${PACK_DEPENDS})
  endif()
endfunction()

# Files a BUILD_TIME pack's manifest includes and the build makes: the pack is
# remade when they change. Call before quorvel_add_resource_pack.
function(quorvel_resource_pack_inputs target)
  set_property(GLOBAL APPEND PROPERTY QUORVEL_PACK_INPUTS_${target} ${ARGN})
endfunction()

# Collects "TYPE;NAME;PATH" entries of a manifest, following INCLUDE lines.
function(_quorvel_read_manifest manifest_abs out_entries depth)
  if(depth GREATER 8)
    message(FATAL_ERROR "${manifest_abs}: manifests include one another too deeply")
  endif()
  get_filename_component(manifest_dir "${manifest_abs}" DIRECTORY)
  if(NOT EXISTS "${manifest_abs}")
    message(FATAL_ERROR "${manifest_abs}: no such manifest")
  endif()
  file(STRINGS "${manifest_abs}" lines)
  set(entries ${${out_entries}})
  foreach(line IN LISTS lines)
    string(STRIP "${line}" line)
    if(line STREQUAL "" OR line MATCHES "^#")
      continue()
    endif()
    if(line MATCHES "^INCLUDE[ \t]+(.+)$")
      string(CONFIGURE "${CMAKE_MATCH_1}" path)
      if(NOT IS_ABSOLUTE "${path}")
        set(path "${manifest_dir}/${path}")
      endif()
      math(EXPR next "${depth} + 1")
      _quorvel_read_manifest("${path}" entries ${next})
      continue()
    endif()
    string(REGEX MATCH "^([^ \t]+)[ \t]+([^ \t]+)[ \t]+(.+)$" ok "${line}")
    if(NOT ok)
      message(FATAL_ERROR "${manifest_abs}: bad line '${line}' (want TYPE NAME PATH)")
    endif()
    set(type "${CMAKE_MATCH_1}")
    set(name "${CMAKE_MATCH_2}")
    string(CONFIGURE "${CMAKE_MATCH_3}" path)
    if(NOT IS_ABSOLUTE "${path}")
      set(path "${manifest_dir}/${path}")
    endif()
    list(APPEND entries "${type}|${name}|${path}")
  endforeach()
  set(${out_entries} ${entries} PARENT_SCOPE)
endfunction()

# Writes pack.S (the bytes) and pack.cpp (the table) for a manifest.
function(_quorvel_write_pack_sources target manifest_abs out_dir out_files)
  set(entries)
  _quorvel_read_manifest("${manifest_abs}" entries 0)

  set(asm "# Generated from ${manifest_abs}: do not edit.\n")
  string(APPEND asm "    .section .rodata\n")
  set(table "// Generated from ${manifest_abs}: do not edit.\n#include <cstddef>\n")
  string(APPEND table "#include \"engine/platform/ResourcePack.h\"\n")
  set(table_entries "")
  set(files "")
  set(index 0)
  foreach(entry IN LISTS entries)
    string(REPLACE "|" ";" parts "${entry}")
    list(GET parts 0 type)
    list(GET parts 1 name)
    list(GET parts 2 path)
    set(sym "quorvel_res_${target}_${index}")
    string(APPEND asm "    .balign 16\n    .global ${sym}\n${sym}:\n    .incbin \"${path}\"\n    .global ${sym}_end\n${sym}_end:\n    .byte 0\n")
    string(APPEND table "extern \"C\" const unsigned char ${sym}[];\nextern \"C\" const unsigned char ${sym}_end[];\n")
    string(APPEND table_entries "  {\"${type}\", \"${name}\", ${sym}, ${sym}_end},\n")
    list(APPEND files "${path}")
    math(EXPR index "${index} + 1")
  endforeach()
  string(APPEND asm "    .section .note.GNU-stack,\"\",@progbits\n")
  if(index EQUAL 0)
    string(APPEND table "extern \"C\" const platform::ResourceEntry quorvel_resource_table[] = {{nullptr, nullptr, nullptr, nullptr}};\n")
  else()
    string(APPEND table "extern \"C\" const platform::ResourceEntry quorvel_resource_table[] = {\n${table_entries}};\n")
  endif()
  string(APPEND table "extern \"C\" const std::size_t quorvel_resource_count = ${index};\n")

  if(CMAKE_SCRIPT_MODE_FILE)
    # At build time: always rewrite, so the assembler runs again for files
    # whose bytes changed under an unchanged list.
    file(WRITE "${out_dir}/pack.S" "${asm}")
    file(WRITE "${out_dir}/pack.cpp" "${table}")
  else()
    file(CONFIGURE OUTPUT "${out_dir}/pack.S" CONTENT "${asm}" @ONLY)
    file(CONFIGURE OUTPUT "${out_dir}/pack.cpp" CONTENT "${table}" @ONLY)
  endif()
  set(${out_files} ${files} PARENT_SCOPE)
endfunction()

# Run as a script (cmake -P) by BUILD_TIME packs.
if(CMAKE_SCRIPT_MODE_FILE AND QUORVEL_PACK_TARGET)
  _quorvel_write_pack_sources("${QUORVEL_PACK_TARGET}" "${QUORVEL_PACK_MANIFEST}" "${QUORVEL_PACK_OUT}" files)
endif()
