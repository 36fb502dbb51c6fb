# Resource embedding. tessaro_embed_resources(<target> <manifest>) attaches the resources a
# manifest lists to a program (or test program). At build time the manifest and every
# manifest it INCLUDEs are read by cmake/ResourcesGenerate.cmake, which writes an assembler
# file: a table of (type, id, offset, size) followed by every file through `.incbin`, so
# large images cost no compile time. A depfile names every manifest and listed file, so the
# build re-runs when any of them changes. Formats: resources/README.md.

enable_language(ASM)

set(TESSARO_RESOURCES_GENERATOR ${CMAKE_CURRENT_LIST_DIR}/ResourcesGenerate.cmake)

function(tessaro_embed_resources target manifest)
    get_filename_component(manifest ${manifest} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
    if(NOT EXISTS ${manifest})
        message(FATAL_ERROR "tessaro_embed_resources(${target}): no manifest ${manifest}")
    endif()
    # One table per program: a second manifest would define it twice.
    get_target_property(embedded ${target} TESSARO_RESOURCE_MANIFEST)
    if(embedded)
        message(FATAL_ERROR "tessaro_embed_resources(${target}): already embeds ${embedded}; "
                            "INCLUDE ${manifest} from that manifest instead")
    endif()
    set_target_properties(${target} PROPERTIES TESSARO_RESOURCE_MANIFEST ${manifest})
    set(out ${CMAKE_CURRENT_BINARY_DIR}/${target}_resources.s)
    add_custom_command(
        OUTPUT ${out}
        COMMAND ${CMAKE_COMMAND} -DMANIFEST=${manifest} -DOUTPUT=${out} -DDEPFILE=${out}.d
                -P ${TESSARO_RESOURCES_GENERATOR}
        DEPENDS ${manifest} ${TESSARO_RESOURCES_GENERATOR}
        DEPFILE ${out}.d
        COMMENT "Embedding the resources of ${target}"
        VERBATIM)
    target_sources(${target} PRIVATE ${out})
    target_link_libraries(${target} PRIVATE tessaro_resources)
endfunction()
