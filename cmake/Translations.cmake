# lupdate reads every source and .ui file of the program's targets into the .ts files
# (`cmake --build build --target update_translations`); src/platform compiles them in.

# The absolute paths of the files a user's texts come from: the targets' own sources and .ui
# files, not what the build generates.
function(vellisca_translatable_sources out)
  set(files)
  foreach(target IN LISTS ARGN)
    get_target_property(sources ${target} SOURCES)
    get_target_property(dir ${target} SOURCE_DIR)
    foreach(source IN LISTS sources)
      cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY ${dir} NORMALIZE)
      cmake_path(IS_PREFIX PROJECT_BINARY_DIR "${source}" generated)
      if(NOT generated AND source MATCHES "\\.(cpp|h|ui)$")
        list(APPEND files ${source})
      endif()
    endforeach()
  endforeach()
  set(${out} ${files} PARENT_SCOPE)
endfunction()

vellisca_translatable_sources(vellisca_i18n_sources
  vellisca_platform vellisca_audio vellisca_world vellisca_prefs vellisca_ui vellisca_app vellisca)

qt_add_lupdate(vellisca
  TS_FILES ${VELLISCA_TS_FILES}
  SOURCES ${vellisca_i18n_sources}
  INCLUDE_DIRECTORIES ${PROJECT_SOURCE_DIR}/src
  OPTIONS -no-obsolete -locations none -source-language en)


# The same list for the test that runs lupdate itself.
set(VELLISCA_TRANSLATABLE_SOURCES_FILE ${PROJECT_BINARY_DIR}/translatable-sources.txt)
file(GENERATE OUTPUT ${VELLISCA_TRANSLATABLE_SOURCES_FILE} CONTENT "$<JOIN:${vellisca_i18n_sources},\n>\n")
