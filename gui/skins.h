// The skin images of the control surface, read from the resource folder into
// textures that live until the process ends.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace morux {

class TextureSlot;

// The part of a texture that holds its picture; the whole texture when there is none.
struct TextureWindow {
    float s0 = 0.0f, s1 = 1.0f, t0 = 0.0f, t1 = 1.0f;
};
TextureWindow windowOf(const TextureSlot *texture);
// Binds the texture when it has one; nothing otherwise.
void bindIfLoaded(const TextureSlot *texture);

class Skins {
public:
    // decoderPath: the image reader library every load goes through.
    explicit Skins(std::string resourceFolder, std::string decoderPath);
    ~Skins();
    Skins(const Skins &) = delete;
    Skins &operator=(const Skins &) = delete;

    const std::string &resourceFolder() const { return resourceFolder_; }
    // "<resourceFolder>/<file>".
    std::string path(const char *file) const;

    // A new texture named textureName holding the image file. A file that
    // cannot be opened ends the process (the image reader's contract).
    TextureSlot *load(const char *textureName, const char *file);
    // GUIbtn.rgb under "Button", loaded on the first call and shared.
    TextureSlot *buttonFace();
    // The shared button face first (so it is loaded once, before any custom
    // face), then the file under "custom".
    TextureSlot *customButtonFace(const char *file);
    // GUIslider.rgb under "Slider", loaded on the first call and shared.
    TextureSlot *sliderImage();

private:
    std::string resourceFolder_;
    std::string decoderPath_;
    // Every texture loaded, kept as long as the skins (the life of the process).
    std::vector<std::unique_ptr<TextureSlot>> loaded_;
    TextureSlot *buttonFace_ = nullptr;
    TextureSlot *sliderImage_ = nullptr;
};

}  // namespace morux
