# Test helpers: every test carries one of the labels unit, integration or e2e.
#
# Tests that start qarn-daemon, wgward or dnsward take the resource lock "qarn-programs": those
# programs' own tear-downs end every other instance of them. Tests that bind one of the system's
# fixed ports (7505, 2000, 63345, 9050, the emulator's) outside a namespace of their own take the
# lock "port-<number>".
find_package(GTest REQUIRED)
include(GoogleTest)

# Label, time-out, locks and the environment every test gets (with extra ENV entries).
function(_qarn_test_properties name label timeout locks extra_env)
    set_tests_properties(${name} PROPERTIES LABELS "${label}" TIMEOUT ${timeout})
    # List values are set one per call: inside a flat list their ";" would split them apart.
    if(locks)
        set_tests_properties(${name} PROPERTIES RESOURCE_LOCK "${locks}")
    endif()
    set_tests_properties(${name} PROPERTIES ENVIRONMENT
        "QARN_BUNDLE_DIR=${QARN_BUNDLE_DIR};QARN_SOURCE_DIR=${CMAKE_SOURCE_DIR};QARN_BUILD_DIR=${CMAKE_BINARY_DIR};${extra_env}")
endfunction()

# qarn_gtest(name LABEL label SOURCES ... [LIBS ...] [LOCKS ...] [TIMEOUT s] [ENV ...])
function(qarn_gtest name)
    cmake_parse_arguments(ARG "" "LABEL;TIMEOUT" "SOURCES;LIBS;LOCKS;ENV" ${ARGN})
    if(NOT ARG_TIMEOUT)
        set(ARG_TIMEOUT 120)
    endif()
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE GTest::gtest GTest::gtest_main ${ARG_LIBS})
    target_include_directories(${name} PRIVATE "${CMAKE_SOURCE_DIR}/tests" "${CMAKE_SOURCE_DIR}/src")
    gtest_discover_tests(${name} TEST_PREFIX "${name}." DISCOVERY_TIMEOUT 30
        PROPERTIES LABELS "${ARG_LABEL}" TIMEOUT ${ARG_TIMEOUT})
    # The discovered tests' list values (environment, locks) are set after discovery: handed through
    # PROPERTIES, their ";" would split them into stray properties.
    set(env "QARN_BUNDLE_DIR=${QARN_BUNDLE_DIR};QARN_SOURCE_DIR=${CMAKE_SOURCE_DIR};QARN_BUILD_DIR=${CMAKE_BINARY_DIR};${ARG_ENV}")
    set(script "if(DEFINED ${name}_TESTS)\n  set_tests_properties(\${${name}_TESTS} PROPERTIES ENVIRONMENT [==[${env}]==])\n")
    if(ARG_LOCKS)
        string(APPEND script "  set_tests_properties(\${${name}_TESTS} PROPERTIES RESOURCE_LOCK [==[${ARG_LOCKS}]==])\n")
    endif()
    string(APPEND script "endif()\n")
    file(WRITE "${CMAKE_CURRENT_BINARY_DIR}/${name}_properties.cmake" "${script}")
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${CMAKE_CURRENT_BINARY_DIR}/${name}_properties.cmake")
endfunction()

# qarn_qttest(name LABEL label SOURCES ... [LIBS ...] [LOCKS ...] [TIMEOUT s] [DBUS] [ENV ...])
# One Qt Test executable, run offscreen; DBUS runs it in a private D-Bus session with an unlocked
# gnome-keyring and a private HOME.
function(qarn_qttest name)
    cmake_parse_arguments(ARG "DBUS" "LABEL;TIMEOUT" "SOURCES;LIBS;LOCKS;ENV" ${ARGN})
    if(NOT ARG_TIMEOUT)
        set(ARG_TIMEOUT 120)
    endif()
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE Qt6::Test ${ARG_LIBS})
    target_include_directories(${name} PRIVATE "${CMAKE_SOURCE_DIR}/tests" "${CMAKE_SOURCE_DIR}/src")
    set_target_properties(${name} PROPERTIES AUTOMOC ON)
    if(ARG_DBUS)
        add_test(NAME ${name} COMMAND "${CMAKE_SOURCE_DIR}/tests/support/dbus-session.sh" $<TARGET_FILE:${name}>)
    else()
        add_test(NAME ${name} COMMAND ${name})
    endif()
    _qarn_test_properties(${name} "${ARG_LABEL}" ${ARG_TIMEOUT} "${ARG_LOCKS}" "QT_QPA_PLATFORM=offscreen;${ARG_ENV}")
endfunction()

# qarn_script_test(name LABEL label COMMAND ... [LOCKS ...] [TIMEOUT s]): a test written as a script.
function(qarn_script_test name)
    cmake_parse_arguments(ARG "" "LABEL;TIMEOUT" "COMMAND;LOCKS;ENV" ${ARGN})
    if(NOT ARG_TIMEOUT)
        set(ARG_TIMEOUT 300)
    endif()
    add_test(NAME ${name} COMMAND ${ARG_COMMAND})
    _qarn_test_properties(${name} "${ARG_LABEL}" ${ARG_TIMEOUT} "${ARG_LOCKS}" "${ARG_ENV}")
endfunction()
