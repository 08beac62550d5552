// morulib/videowriter.so's one export: the FFmpeg half of the video writer
// (video_writer.cpp, ffmpeg_protocols.cpp) for the program's front
// (video_writer_front.cpp).
#include "moruExport.h"
#include "output_target.h"
#include "video_writer_module.h"

MORU_EXPORT const morux::VideoWriterModule *moruxVideoWriterModule()
{
    static const morux::VideoWriterModule module{morux::VideoWriterModule::kVersion, &morux::VideoWriter::open,
                                                 &morux::cheapestLayoutFor, &morux::ffmpegWritesScheme,
                                                 &morux::ffmpegOutputSchemes};
    return &module;
}
