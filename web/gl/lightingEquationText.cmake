# lightingEquation.glsl as C++ text, for the WebGL device's shaders:
# lightingEquationText.h in the folder given, made again whenever the file
# changes (it is also compiled as C++ itself, by lightingState.cpp).
function(zorvel_lighting_equation_text out_dir)
  set(source ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/lightingEquation.glsl)
  file(READ ${source} ZORVEL_LIGHTING_EQUATION)
  file(CONFIGURE OUTPUT ${out_dir}/lightingEquationText.h
       CONTENT "// Made by web/gl/lightingEquationText.cmake from lightingEquation.glsl.\n#pragma once\n\nconstexpr const char* lightingEquationText = R\"glsl(\n@ZORVEL_LIGHTING_EQUATION@)glsl\";\n"
       @ONLY)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${source})
endfunction()
