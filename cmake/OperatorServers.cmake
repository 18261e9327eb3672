# The operator's addresses as the program's compiled-in defaults, for a copy
# that runs without servers.ini beside it. Empty: the local demo site.
#   cmake -S . -B build -DLV_SERVERS_INI=/path/to/servers.ini
# The file is checked as the installers check it; a bad one stops the configure.
set(LV_SERVERS_INI "" CACHE FILEPATH "An operator's servers.ini whose addresses the program uses by default")

function(lv_operator_servers target root)
  if(NOT LV_SERVERS_INI)
    return()
  endif()
  find_package(Python3 REQUIRED COMPONENTS Interpreter)
  execute_process(COMMAND "${Python3_EXECUTABLE}" "${root}/scripts/servers_ini.py" --cxx "${LV_SERVERS_INI}"
                  OUTPUT_VARIABLE initializer ERROR_VARIABLE error RESULT_VARIABLE result
                  OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "LV_SERVERS_INI: ${error}")
  endif()
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${LV_SERVERS_INI}")
  target_compile_definitions(${target} PRIVATE "LV_OPERATOR_SERVERS=${initializer}")
endfunction()
