// The skin images of the control surface, read from the resource folder into
// textures that live until the process ends.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "image_texture.h"

namespace morux {

class TextureSlot;

// A bank's texture shown on a widget, as draw/image_texture.h does it for a
// skin: the picture's window, and a bind that does nothing without a texture.
TextureWindow windowOf(const TextureSlot *texture);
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

    // A new texture holding the image file. A file that cannot be opened
    // ends the process (the image reader's contract).
    ImageTexture *load(const char *file);
    // GUIbtn.rgb, loaded on the first call and shared.
    ImageTexture *buttonFace();
    // The shared button face first (so it is loaded once, before any custom
    // face), then the file.
    ImageTexture *customButtonFace(const char *file);
    // GUIslider.rgb, loaded on the first call and shared.
    ImageTexture *sliderImage();

private:
    std::string resourceFolder_;
    std::string decoderPath_;
    // Every texture loaded, kept as long as the skins (the life of the process).
    std::vector<std::unique_ptr<ImageTexture>> loaded_;
    ImageTexture *buttonFace_ = nullptr;
    ImageTexture *sliderImage_ = nullptr;
};

}  // namespace morux
