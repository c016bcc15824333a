# quillex_add_resources(TARGET RCFILE [SYMBOL NAME]): compiles a resource script with
# platform/rc at build time and links the result into TARGET, as quillex_resources_NAME
# (NAME defaults to TARGET; a target with several scripts names each).
function(quillex_add_resources target rcfile)
    cmake_parse_arguments(ARG "" "SYMBOL" "" ${ARGN})
    set(symbol ${target})
    if(ARG_SYMBOL)
        set(symbol ${ARG_SYMBOL})
    endif()
    get_filename_component(rc_abs ${rcfile} ABSOLUTE)
    get_filename_component(rc_name ${rcfile} NAME_WE)
    get_filename_component(rc_dir ${rc_abs} DIRECTORY)
    set(out ${CMAKE_CURRENT_BINARY_DIR}/${target}_${rc_name}_res.cpp)
    set(dep ${CMAKE_CURRENT_BINARY_DIR}/${target}_${rc_name}_res.d)
    add_custom_command(
        OUTPUT ${out}
        COMMAND quillex-rc --symbol ${symbol} --depfile ${dep} -o ${out} ${rc_abs}
        DEPENDS quillex-rc ${rc_abs}
        DEPFILE ${dep}
        WORKING_DIRECTORY ${rc_dir}
        COMMENT "Compiling resources ${rcfile}"
        VERBATIM)
    target_sources(${target} PRIVATE ${out})
endfunction()
