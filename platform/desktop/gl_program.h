// Compiling and linking a GLSL program, shared by the 3D renderer and the UI painter.
#pragma once

#include <string>

namespace qv {

/// Builds a program from a vertex and a fragment shader; 0 with `error` set ("<what>: <log>")
/// when either does not compile or they do not link. Needs a current GL context.
unsigned buildGlProgram(const char* vertexSource, const char* fragmentSource, const std::string& what,
                        std::string& error);

}  // namespace qv
