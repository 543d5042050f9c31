# Windows looks for a DLL that is not one of its KnownDLLs in the program's own folder first, so a
# DLL of such a name left beside skinledger.exe (in a Downloads folder, say) would run inside the
# process that holds the user's cookies and key. Those DLLs are loaded on their first call instead,
# after main has limited the search to System32 (platform::loadSystemLibrariesOnly).
#
#   skinledger_delay_load(LIBRARIES <name>... TARGETS <target>...)

# The DLLs the programs import that are not KnownDLLs (scripts/build-windows checks the import
# table against that list). The platform layer loads them from System32 at start
# (SKINLEDGER_DELAY_LOADED_DLLS, these names with ".dll", separated by blanks).
set(skinledger_delay_loaded bcrypt crypt32 winhttp)
list(TRANSFORM skinledger_delay_loaded APPEND ".dll" OUTPUT_VARIABLE skinledger_delay_loaded_dlls)
list(JOIN skinledger_delay_loaded_dlls " " skinledger_delay_loaded_dlls)

# MinGW: GNU ld cannot delay-load by itself. dlltool makes a delay-import library of the functions
# that the toolchain's import library lists, under the import library's own name; its folder comes
# first on the library path, so every -l<name>, the static libraries' own included, takes it.
function(skinledger_delay_load_mingw libraries targets)
  set(folder "${CMAKE_BINARY_DIR}/delay-imports")
  file(MAKE_DIRECTORY "${folder}")
  foreach(name IN LISTS libraries)
    execute_process(COMMAND "${CMAKE_CXX_COMPILER}" -print-file-name=lib${name}.a
                    OUTPUT_VARIABLE import_library OUTPUT_STRIP_TRAILING_WHITESPACE)
    if(NOT IS_ABSOLUTE "${import_library}" OR NOT EXISTS "${import_library}")
      message(FATAL_ERROR "no import library lib${name}.a in the toolchain")
    endif()
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${import_library}")
    # Each function stands in the import library under its own name (T) and as __imp_ (I).
    execute_process(COMMAND "${CMAKE_NM}" --defined-only --extern-only "${import_library}"
                    OUTPUT_VARIABLE symbols COMMAND_ERROR_IS_FATAL ANY)
    string(REGEX MATCHALL "[0-9a-f]+ T [^\n]+" functions "${symbols}")
    list(TRANSFORM functions REPLACE "^[0-9a-f]+ T " "")
    list(JOIN functions "\n" exports)
    file(WRITE "${folder}/${name}.def" "LIBRARY ${name}.dll\nEXPORTS\n${exports}\n")
    execute_process(COMMAND "${CMAKE_DLLTOOL}" --input-def ${name}.def --dllname ${name}.dll
                            --output-delaylib lib${name}.a
                    WORKING_DIRECTORY "${folder}" COMMAND_ERROR_IS_FATAL ANY)
  endforeach()
  foreach(target IN LISTS targets)
    target_link_directories(${target} BEFORE PRIVATE "${folder}")
  endforeach()
endfunction()

# MSVC: the linker delay-loads, and tells the loader to search System32 alone for the imports that
# remain (DependentLoadFlags, honoured from Windows 10 1607 on).
function(skinledger_delay_load_msvc libraries targets)
  foreach(target IN LISTS targets)
    foreach(name IN LISTS libraries)
      target_link_options(${target} PRIVATE "/DELAYLOAD:${name}.dll")
    endforeach()
    target_link_options(${target} PRIVATE /DEPENDENTLOADFLAG:0x800)
    target_link_libraries(${target} PRIVATE delayimp)
  endforeach()
endfunction()

function(skinledger_delay_load)
  cmake_parse_arguments(PARSE_ARGV 0 arg "" "" "LIBRARIES;TARGETS")
  if(MINGW)
    skinledger_delay_load_mingw("${arg_LIBRARIES}" "${arg_TARGETS}")
  elseif(MSVC)
    skinledger_delay_load_msvc("${arg_LIBRARIES}" "${arg_TARGETS}")
  endif()
endfunction()
