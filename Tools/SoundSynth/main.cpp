// whitmoor-soundsynth OUTPUT_DIR: writes every clip as OUTPUT_DIR/<name>.wav.
#include <exception>
#include <filesystem>
#include <iostream>

#include "Tools/SoundSynth/Clips.h"
#include "Tools/SoundSynth/WavWriter.h"

// Returns 2 for a wrong argument count, 1 when an exception ends the run and 0 on success.
int main(int argc, char** argv) {
    using namespace Whitmoor::Tools::SoundSynth;
    if (argc != 2) {
        std::cerr << "usage: whitmoor-soundsynth OUTPUT_DIR\n";
        return 2;
    }
    try {
        const std::filesystem::path folder(argv[1]);
        // An existing folder is no error, and the writer's stream would not create a missing one.
        std::filesystem::create_directories(folder);
        // The first exception ends the loop; clips already written stay on disk.
        for (const auto& name : ClipNames()) {
            WriteWav(folder / (name + ".wav"), MakeClip(name));
        }
    } catch (const std::exception& error) {
        std::cerr << "whitmoor-soundsynth: " << error.what() << "\n";
        return 1;
    }
    return 0;
}
