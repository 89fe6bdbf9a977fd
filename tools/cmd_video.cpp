// selvatrix-tool video -o FILE.mp4 [--size WxH] [--fps N] [--seconds S]
//
// The show as a film: the song rendered offline as the device would play it,
// and for each video frame the frame the show draws at that moment, that is
// at the song clock of the audio block being heard. Encoded by ffmpeg, which
// is started directly (no shell), and the file name goes through its "file:"
// protocol, so no name can become a command, an option or a network address.
#include "app/app.h"
#include "music/music.h"
#include "tools/tool.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <spawn.h>
#include <sndfile.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

constexpr int SampleRate = 44100;

// The song as heard: 16-bit stereo into `wavPath`, and the clock of every block.
bool renderAudio(const std::string& wavPath, long blocks, std::vector<int>* clocks)
{
    Song* song = loadEmbeddedSong();
    if (!song || !startOfflineRender(song, SampleRate)) {
        if (song) freeSong(song);
        return false;
    }
    SF_INFO info{};
    info.samplerate = SampleRate;
    info.channels = 2;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE* sound = sf_open(wavPath.c_str(), SFM_WRITE, &info);
    bool ok = sound != nullptr;
    SongBlock block{};
    for (long b = 0; ok && b < blocks; ++b) {
        ok = renderNextBlock(&block) && sf_writef_short(sound, block.pcm, block.frames) == block.frames;
        clocks->push_back(block.timeMs);
    }
    stopSong(song);
    freeSong(song);
    if (sound && sf_close(sound) != 0) ok = false;
    return ok;
}

// Starts ffmpeg reading raw RGB frames on its standard input; returns the pipe.
FILE* startEncoder(const std::string& output, const std::string& wavPath, int width, int height, int fps, pid_t* pid)
{
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) return nullptr;
    const std::string size = std::to_string(width) + "x" + std::to_string(height);
    const std::string rate = std::to_string(fps);
    std::vector<std::string> words = {"ffmpeg", "-nostdin", "-y", "-loglevel", "error", "-f", "rawvideo",
                                      "-pix_fmt", "rgb24", "-s", size, "-r", rate, "-i", "pipe:0", "-i", "file:" + wavPath,
                                      "-c:v", "libx264", "-preset", "veryfast", "-crf", "18", "-pix_fmt", "yuv420p",
                                      "-c:a", "aac", "-b:a", "192k", "-shortest", "file:" + output};
    std::vector<char*> argv;
    for (std::string& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[0], STDIN_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeEnds[1]);
    const int spawned = posix_spawnp(pid, "ffmpeg", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(pipeEnds[0]);
    if (spawned != 0) {
        close(pipeEnds[1]);
        return nullptr;
    }
    return fdopen(pipeEnds[1], "wb");
}

}

int cmdVideo(int argc, char** argv)
{
    ToolArgs args = parseToolArgs(argc, argv, {"-o", "--size", "--fps", "--seconds"});
    int width = 1024, height = 768;
    if (args.error.empty() && hasOption(args, "--size") && !parseSize(optionText(args, "--size"), &width, &height))
        args.error = "--size wants WxH, for example 1024x768";
    if (args.error.empty() && (width % 2 || height % 2)) args.error = "--size wants even numbers (the encoder needs them)";
    const long fps = optionInteger(args, "--fps", 60, 1, 240);
    const long seconds = optionInteger(args, "--seconds", 0, 1, 600);
    const std::string output = optionText(args, "-o");
    if (args.error.empty() && output.empty()) args.error = "-o FILE is required (for example show.mp4)";
    if (args.error.empty() && !args.operands.empty()) args.error = "unexpected argument " + args.operands[0];
    if (!args.error.empty()) return badArguments("video", args.error);

    char scratchPattern[] = "/tmp/selvatrix-video-XXXXXX";
    if (!mkdtemp(scratchPattern)) {
        std::fprintf(stderr, "selvatrix-tool video: no scratch directory: %s\n", std::strerror(errno));
        return 1;
    }
    const std::string scratch = scratchPattern;
    const std::string wavPath = scratch + "/song.wav";

    // The show lasts until the clock passes its end; a little audio more than that.
    const long blocks = long(std::ceil(125.0 * SampleRate / 884.0));
    std::vector<int> clocks;
    if (!renderAudio(wavPath, blocks, &clocks)) {
        std::fprintf(stderr, "selvatrix-tool video: the song cannot be rendered\n");
        std::remove(wavPath.c_str());
        rmdir(scratch.c_str());
        return 1;
    }
    if (!startShowOffscreen(width, height, false)) {
        std::fprintf(stderr, "selvatrix-tool video: no offscreen GL context with the two multitexture extensions\n");
        std::remove(wavPath.c_str());
        rmdir(scratch.c_str());
        return 1;
    }
    pid_t encoder = 0;
    FILE* frames = startEncoder(output, wavPath, width, height, int(fps), &encoder);
    if (!frames) {
        std::fprintf(stderr, "selvatrix-tool video: cannot start ffmpeg\n");
        std::remove(wavPath.c_str());
        rmdir(scratch.c_str());
        return 1;
    }

    std::vector<uint8_t> rgb;
    bool written = true;
    for (long f = 0;; ++f) {
        // The block the listener hears at this moment, and the clock it carries.
        const double heardSeconds = double(f) / double(fps);
        if (seconds > 0 && heardSeconds >= double(seconds)) break;
        const size_t block = size_t(heardSeconds * SampleRate / 884.0);
        if (block >= clocks.size()) break;
        const uint32_t clock = uint32_t(clocks[block]);
        renderShowFrame(clock, &rgb);
        written = std::fwrite(rgb.data(), 1, rgb.size(), frames) == rgb.size();
        if (!written || quitRequested) break;   // the show's last frame is the first past its end
    }
    std::fclose(frames);
    int status = 0;
    waitpid(encoder, &status, 0);
    std::remove(wavPath.c_str());
    rmdir(scratch.c_str());
    if (!written || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "selvatrix-tool video: ffmpeg could not write %s\n", output.c_str());
        return 1;
    }
    return 0;
}
