// selvatrix-tool: everything a user may want beside the show itself
// (frames, benchmarks, and the content commands the subsystems add).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// One sub-command: `run` gets the arguments after its name and returns the
// exit code (0 done, 1 failed, 2 bad arguments).
struct ToolCommand {
    const char* name;
    const char* usage;     // arguments, as shown by --help
    const char* summary;   // one line
    int (*run)(int argc, char** argv);
};
extern const ToolCommand toolCommands[];
extern const int toolCommandCount;

// Options of the form --name VALUE, -o VALUE and bare operands, in any order.
struct ToolArgs {
    std::vector<std::pair<std::string, std::string>> options;
    std::vector<std::string> operands;
    std::string error;   // set by parseToolArgs or a getter on bad input
};
// `valued` lists the options that take a value ("--ms", "-o", ...); `flags` those that do not.
ToolArgs parseToolArgs(int argc, char** argv, const std::vector<std::string>& valued,
                       const std::vector<std::string>& flags = {});
bool hasOption(const ToolArgs& args, const char* name);
std::string optionText(const ToolArgs& args, const char* name, const std::string& fallback = "");
// Integer option within [min, max]; records an error and returns fallback when malformed.
long optionInteger(ToolArgs& args, const char* name, long fallback, long min, long max);
// "WxH" with both in [1, 8192].
bool parseSize(const std::string& text, int* width, int* height);
// Prints "selvatrix-tool COMMAND: message" and the command's usage; returns 2.
int badArguments(const char* command, const std::string& message);

// PNG output (libpng). RGB, 3 bytes a pixel, top row first.
bool writePngRGB(const std::string& path, const uint8_t* rgb, int width, int height);
// Reads an 8-bit RGB or RGBA PNG into RGB, top row first.
bool readPngRGB(const std::string& path, std::vector<uint8_t>* rgb, int* width, int* height);
bool hasSuffix(const std::string& text, const char* suffix);

struct ShellCalls;
// The show's calls redirected offscreen: an offscreen context instead of the
// window, a paint for every message, the song clock from setOffscreenSongMs
// (or, withMusic, from the player on its silent output).
ShellCalls offscreenShellCalls(bool withMusic);
void setOffscreenSongMs(uint32_t songMs);
// Runs the show's whole start-up into an offscreen context of the given size
// (title and loading drawn, music loaded and started on a silent output).
bool startShowOffscreen(int width, int height, bool withMusic);
// Draws the show's frame for a song clock value and reads it back as RGB.
void renderShowFrame(uint32_t songMs, std::vector<uint8_t>* rgb);

// ---- texture images (cmd_texture.cpp) ------------------------------------

// RGB of a generated image (red byte 2, green 1, blue 0), 3 bytes a pixel, first row first.
void textureToRGB(const uint32_t* image, uint8_t* rgb);
// By the file's suffix: .png as an RGB picture, otherwise the image's 262144
// bytes exactly (little-endian words, first row first, fourth byte included).
bool writeTextureFile(const std::string& path, const uint32_t* image);
// Generates a compiled script and writes it to `output`. A refused script gets
// one line "selvatrix-tool COMMAND: ORIGIN: byte N: reason" on stderr.
// Returns the exit code (0, or 1 for a refused script or a failed write).
int renderTextureToFile(const char* command, const std::string& origin, const uint8_t* script, uint32_t size,
                        const std::string& output);
