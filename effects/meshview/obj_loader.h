// One mesh read from a Wavefront OBJ file (positions, texture coordinates,
// normals and faces with absolute or relative indexes, lines of any length;
// materials are skipped), triangulated as fans, scaled so that its three
// half-extents average 1, and drawn in immediate mode. A mesh that does not
// surround its origin, or would reach beyond the view, is drawn centred on
// its box; corners without a texture coordinate get a generated one.
//
// The reading is GL-free (obj_loader.cpp); drawG is the only GL call
// (obj_loader_draw.cpp).
#pragma once

#include <cstdint>
#include <vector>

class moruObjLoader {
public:
    // Reads the file, builds the mesh and prints its summary on standard
    // output. Never fails: a file that cannot be opened gives an empty mesh.
    explicit moruObjLoader(const char *path);

    // All triangles with the current GL state; the caller sets matrices,
    // texture, colour and enables.
    void drawG() const;

    // Three floats per "v", "vt" and "vn" line, as read.
    const std::vector<float> &vertexList() const { return vertexList_; }
    const std::vector<float> &uvList() const { return uvList_; }
    const std::vector<float> &normalList() const { return normalList_; }
    // Three 0-based indexes per triangle corner: position, texture coordinate,
    // normal; -1 means none.
    const std::vector<int32_t> &cornerList() const { return cornerList_; }

    const float *bboxMin() const { return bboxMin_; }
    const float *bboxMax() const { return bboxMax_; }
    const float *center() const { return center_; }
    float nScale() const { return nScale_; }
    // The positions that drawG sends: vertexList x nScale, or (vertexList -
    // center) x nScale when the mesh is drawn centred.
    const std::vector<float> &drawPositions() const { return drawPositions_; }
    bool drawnCentred() const { return centred_; }
    // What drawG sends as texture coordinates: uvList, then (when some corner
    // has none) one generated triple per position; drawCorners is cornerList
    // with every missing texture-coordinate index pointing at its position's
    // generated triple.
    const std::vector<float> &drawUvs() const { return drawUvs_; }
    const std::vector<int32_t> &drawCorners() const { return drawCorners_; }

private:
    void parse(const char *text, const char *end);
    void parseFace(const char *line, const char *end);
    void normalise();
    bool fitsAboutOrigin() const;
    void completeUvs();
    void printSummary() const;

    struct FaceCorner {
        int32_t position, uv, normal;
    };

    std::vector<float> vertexList_;
    std::vector<float> normalList_;
    std::vector<float> uvList_;
    std::vector<int32_t> cornerList_;
    float bboxMax_[3] = {-100000.0f, -100000.0f, -100000.0f};
    float bboxMin_[3] = {100000.0f, 100000.0f, 100000.0f};
    float center_[3] = {0.0f, 0.0f, 0.0f};
    float nScale_ = 1.0f;
    std::vector<float> drawPositions_;
    std::vector<float> drawUvs_;
    std::vector<int32_t> drawCorners_;
    bool centred_ = false;
    int skippedFaces_ = 0;
    // The corners of the face being read, kept to spare an allocation per face.
    std::vector<FaceCorner> faceCorners_;
};
