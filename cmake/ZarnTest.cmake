# zarn_add_test(<name> LABEL <label> SOURCES <files...> [LIBS <libs...>]
#               [ENVIRONMENT <VAR=value...>] [PROPERTIES <property value...>])
# One GoogleTest executable per subsystem or layer, registered with CTest
# under its label. Tests run from their own build folder on SDL's dummy
# drivers, with the extra ENVIRONMENT variables and test PROPERTIES given.
function(zarn_add_test name)
  cmake_parse_arguments(T "" "LABEL" "SOURCES;LIBS;ENVIRONMENT;PROPERTIES" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} zarn_test_support GTest::gtest GTest::gtest_main GTest::gmock Threads::Threads)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  gtest_discover_tests(${name}
    WORKING_DIRECTORY ${CMAKE_BINARY_DIR}/tests
    PROPERTIES LABELS ${T_LABEL} ${T_PROPERTIES}
    DISCOVERY_TIMEOUT 60)
  # gtest_discover_tests flattens its PROPERTIES into one list, so a property
  # that is itself a list (ENVIRONMENT with several variables) would keep
  # only its first element. The environment is set instead from a script
  # that CTest reads after the discovered tests, over their list.
  set(env SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy ${T_ENVIRONMENT})
  set(script ${CMAKE_CURRENT_BINARY_DIR}/${name}_environment.cmake)
  file(WRITE ${script}
    "if(${name}_TESTS)\n"
    "  set_tests_properties(\${${name}_TESTS} PROPERTIES ENVIRONMENT [==[${env}]==])\n"
    "endif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${script})
endfunction()

# zarn_add_bench(<name> SOURCES <files...> [LIBS <libs...>])
function(zarn_add_bench name)
  if(NOT ZARN_BENCH)
    return()
  endif()
  cmake_parse_arguments(B "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${B_SOURCES})
  target_link_libraries(${name} PRIVATE ${B_LIBS} benchmark::benchmark Threads::Threads)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
endfunction()
