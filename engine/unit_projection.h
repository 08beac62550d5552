// For the life of the object: an orthographic projection of 0 to 1 on both
// axes (-1 to 1 in depth) and an identity model-view, each pushed on its
// stack; both stacks and the matrix mode are as before afterwards.
#pragma once

#include <GL/gl.h>

namespace morux {

class UnitProjection {
public:
    UnitProjection();
    ~UnitProjection();
    UnitProjection(const UnitProjection &) = delete;
    UnitProjection &operator=(const UnitProjection &) = delete;

private:
    GLint savedMode_ = GL_MODELVIEW;
};

}  // namespace morux
