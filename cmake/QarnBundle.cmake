# Helpers that place programs and scripts in the bundle folder (build/bundle), laid out like /opt/QARN.

# The bundle folder, or its SUBDIR given among the arguments.
function(_qarn_bundle_dir out)
    cmake_parse_arguments(ARG "" "SUBDIR" "" ${ARGN})
    set(dir "${QARN_BUNDLE_DIR}")
    if(ARG_SUBDIR)
        set(dir "${QARN_BUNDLE_DIR}/${ARG_SUBDIR}")
    endif()
    set(${out} "${dir}" PARENT_SCOPE)
endfunction()

# qarn_bundle_program(target [SUBDIR dir]): the target's executable goes to bundle/<dir>.
function(qarn_bundle_program target)
    _qarn_bundle_dir(dir ${ARGN})
    set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${dir}")
endfunction()

# qarn_bundle_script(source [SUBDIR dir]): copies an executable script into bundle/<dir>.
function(qarn_bundle_script source)
    _qarn_bundle_dir(dir ${ARGN})
    get_filename_component(name "${source}" NAME)
    file(MAKE_DIRECTORY "${dir}")
    configure_file("${source}" "${dir}/${name}" COPYONLY
        FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
endfunction()

# qarn_bundle_link(name target-path [SUBDIR dir]): a symbolic link bundle/<dir>/<name> -> target-path.
function(qarn_bundle_link name target_path)
    _qarn_bundle_dir(dir ${ARGN})
    file(MAKE_DIRECTORY "${dir}")
    file(CREATE_LINK "${target_path}" "${dir}/${name}" SYMBOLIC)
endfunction()
