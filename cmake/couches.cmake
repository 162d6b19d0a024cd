# Turns the layer table KORVALIS_COUCHES (CMakeLists.txt) into libraries, one per folder of src/ and
# per half: korvalis_<folder> for the Qt-free core, korvalis_<folder>_ui for the files named ui_* or
# qt_*, above its core. A library links only the libraries of the lines above its own, so that a
# missing link shows the same fault as the include check: a dependency that climbs or runs sideways.
# korvalis_core and korvalis_ui gather every core and every window library for the programs, tools,
# tests and benchmarks that take the whole program.

# A source file that only one kind of system compiles: *_win.cpp on Windows, *_posix.cpp elsewhere.
function(korvalis_sources_du_systeme variable)
  set(sources ${${variable}})
  if(WIN32)
    list(FILTER sources EXCLUDE REGEX "_posix\\.cpp$")
  else()
    list(FILTER sources EXCLUDE REGEX "_win\\.cpp$")
  endif()
  set(${variable} ${sources} PARENT_SCOPE)
endfunction()

function(korvalis_bibliotheques_par_couche)
  set(dossiers)
  set(niveau 0)
  foreach(ligne IN LISTS KORVALIS_COUCHES)
    string(REPLACE " " ";" noms "${ligne}")
    foreach(nom IN LISTS noms)
      set(niveau_${nom} ${niveau})
      list(APPEND dossiers ${nom})
    endforeach()
    math(EXPR niveau "${niveau} + 1")
  endforeach()

  file(GLOB presents LIST_DIRECTORIES true CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/*)
  foreach(chemin IN LISTS presents)
    get_filename_component(nom ${chemin} NAME)
    if(IS_DIRECTORY ${chemin} AND NOT DEFINED niveau_${nom})
      message(FATAL_ERROR "src/${nom}/ has no line in KORVALIS_COUCHES (CMakeLists.txt): give it its layer")
    endif()
  endforeach()

  set(cores)
  set(fenetres)
  foreach(nom IN LISTS dossiers)
    file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/${nom}/*.cpp)
    korvalis_sources_du_systeme(sources)
    # An entry point belongs to its executable, not to a library.
    list(FILTER sources EXCLUDE REGEX "/main\\.cpp$")
    set(ui ${sources})
    list(FILTER ui INCLUDE REGEX "/(ui|qt)_[^/]*$")
    set(core ${sources})
    list(FILTER core EXCLUDE REGEX "/(ui|qt)_[^/]*$")

    set(dessous)
    set(dessous_ui)
    foreach(autre IN LISTS dossiers)
      if(niveau_${autre} LESS niveau_${nom})
        if(TARGET korvalis_${autre})
          list(APPEND dessous korvalis_${autre})
        endif()
        if(TARGET korvalis_${autre}_ui)
          list(APPEND dessous_ui korvalis_${autre}_ui)
        endif()
      endif()
    endforeach()

    if(core)
      add_library(korvalis_${nom} STATIC ${core})
      target_link_libraries(korvalis_${nom} PUBLIC ${dessous} ${KORVALIS_LIENS_${nom}})
      target_compile_options(korvalis_${nom} PRIVATE ${KORVALIS_WARNINGS})
      add_dependencies(korvalis_${nom} korvalis_couches)
      list(APPEND cores korvalis_${nom})
    endif()
    if(ui AND KORVALIS_QT)
      add_library(korvalis_${nom}_ui STATIC ${ui})
      # AUTOMOC finds the header beside each source (ui_x.cpp -> ui_x.h) by itself.
      set_target_properties(korvalis_${nom}_ui PROPERTIES AUTOMOC ON)
      set(propre)
      if(TARGET korvalis_${nom})
        set(propre korvalis_${nom})
      endif()
      target_link_libraries(korvalis_${nom}_ui PUBLIC ${propre} ${dessous} ${dessous_ui} ${KORVALIS_LIENS_UI_${nom}})
      target_compile_options(korvalis_${nom}_ui PRIVATE ${KORVALIS_WARNINGS})
      add_dependencies(korvalis_${nom}_ui korvalis_couches)
      list(APPEND fenetres korvalis_${nom}_ui)
    endif()
  endforeach()

  add_library(korvalis_core INTERFACE)
  target_link_libraries(korvalis_core INTERFACE ${cores})
  add_library(korvalis_ui INTERFACE)
  target_link_libraries(korvalis_ui INTERFACE korvalis_core ${fenetres})
endfunction()

# The include check, run by the build whenever a file of src/ changes: it reads the table written
# here at configure time, so that the table has one home, CMakeLists.txt.
function(korvalis_verification_des_couches)
  set(table ${CMAKE_BINARY_DIR}/couches_table.cmake)
  file(CONFIGURE OUTPUT ${table} CONTENT "set(KORVALIS_COUCHES \"@KORVALIS_COUCHES@\")\n" @ONLY)
  file(GLOB_RECURSE fichiers CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/*.h ${CMAKE_SOURCE_DIR}/src/*.cpp)
  set(tampon ${CMAKE_BINARY_DIR}/couches_verifiees.stamp)
  add_custom_command(OUTPUT ${tampon}
    COMMAND ${CMAKE_COMMAND} -DRACINE=${CMAKE_SOURCE_DIR}/src -DTABLE=${table}
            -P ${CMAKE_SOURCE_DIR}/cmake/verifier_couches.cmake
    COMMAND ${CMAKE_COMMAND} -E touch ${tampon}
    DEPENDS ${fichiers} ${table} ${CMAKE_SOURCE_DIR}/cmake/verifier_couches.cmake
    COMMENT "Checking the includes of src/ against the layer table"
    VERBATIM)
  add_custom_target(korvalis_couches ALL DEPENDS ${tampon})
endfunction()
