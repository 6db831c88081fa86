# Assembles 6502 sources into iNES images with ca65/ld65 (Debian's cc65 package).
find_program(CA65 ca65 REQUIRED)
find_program(LD65 ld65 REQUIRED)

# add_cartridge(<target> OUTPUT <file.nes> CONFIG <ld65 config> SOURCES <asm>... [INCLUDES <file>...])
function(add_cartridge target)
  cmake_parse_arguments(CART "" "OUTPUT;CONFIG" "SOURCES;INCLUDES" ${ARGN})
  set(objects)
  foreach(source IN LISTS CART_SOURCES)
    get_filename_component(name ${source} NAME_WE)
    set(object ${CMAKE_CURRENT_BINARY_DIR}/${target}_${name}.o)
    add_custom_command(OUTPUT ${object}
      COMMAND ${CA65} -I ${CMAKE_CURRENT_SOURCE_DIR} -I ${PROJECT_SOURCE_DIR}/tests/carts -o ${object} ${CMAKE_CURRENT_SOURCE_DIR}/${source}
      DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${source} ${CART_INCLUDES}
      COMMENT "Assembling ${source}")
    list(APPEND objects ${object})
  endforeach()
  add_custom_command(OUTPUT ${CART_OUTPUT}
    COMMAND ${LD65} -C ${CART_CONFIG} -o ${CART_OUTPUT} ${objects}
    DEPENDS ${objects} ${CART_CONFIG}
    COMMENT "Linking ${CART_OUTPUT}")
  add_custom_target(${target} ALL DEPENDS ${CART_OUTPUT})
endfunction()
