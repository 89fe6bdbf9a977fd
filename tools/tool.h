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
    const char* options;   // one line per option with its default, for COMMAND --help; may be null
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
// "WxH" with both in [1, MaxSide].
constexpr int MaxSide = 8192;
bool parseSize(const std::string& text, int* width, int* height);
// --size WxH, when given, into width and height; records the error, with the limits, when not.
void sizeOption(ToolArgs& args, int* width, int* height);
// Prints "selvatrix-tool COMMAND: message" and the command's usage; returns 2.
int badArguments(const char* command, const std::string& message);

// ---- output files ------------------------------------------------------------

// Files the tool writes appear whole or not at all: each is written under a
// temporary name beside it and renamed into place once complete; a failure,
// or an interrupt (Ctrl-C, SIGTERM, SIGHUP), removes the temporary.
struct OutputFile {
    std::string path;        // where the file goes
    std::string temporary;   // what is written meanwhile; empty once closed
    int slot;                // its entry among the files an interrupt removes
};
// Makes the temporary beside `path`, which proves the directory is there and
// writable; false with the reason.
bool openOutputFile(const std::string& path, OutputFile* file, std::string* reason);
// Renames the temporary into place when `written`, else removes it; true
// when the file is in place, false with the reason when the rename failed.
bool closeOutputFile(OutputFile* file, bool written, std::string* reason);
// Before any work is done: true when `path` can be written; otherwise prints
// "selvatrix-tool COMMAND: cannot write PATH: reason" and gives false.
bool checkOutputWritable(const char* command, const std::string& path);
// `size` bytes as the whole file at `path`, through a temporary.
bool writeFileBytes(const std::string& path, const void* data, size_t size);
// Prints "selvatrix-tool COMMAND: cannot write PATH: reason" (the reason may be empty); returns 1.
int cannotWrite(const char* command, const std::string& path, const std::string& reason);
// A scratch file in $TMPDIR (else /tmp) ending in `suffix`, removed by
// removeScratchFile or by an interrupt.
bool makeScratchFile(const char* suffix, std::string* path, int* slot);
void removeScratchFile(const std::string& path, int slot);
// The tool's main calls this first: interrupts remove the registered files
// before the tool ends by its signal, and SIGPIPE is ignored, so a reader
// that went away is a write error to report.
void installToolSignalHandlers();
// A command that can stop early and keep what it did (video) turns this on
// and polls toolInterrupted: the first interrupt only raises the flag, a
// second one ends the tool at once.
void setInterruptStopsGently(bool gently);
bool toolInterrupted();

// Progress of long work on standard error: on a terminal a bar redrawn in
// place (done, rate, time left), otherwise one plain line at every tenth.
struct Progress {
    const char* command;
    const char* unit;     // "frames"
    long total;
    double started;       // platformSeconds at the start
    double lastShown;     // when the bar was last drawn; negative before the first
    int tenthsShown;      // the last tenth a plain line was written for
    bool terminal;        // standard error is a terminal
};
void startProgress(Progress* progress, const char* command, const char* unit, long total);
void showProgress(Progress* progress, long done);
void endProgress(Progress* progress);   // ends the bar's line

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
// The clock of the show's last frame, at the latest: the first clock past
// its end, which a block of song clock (at most 20 ms) brings.
constexpr long LastShowFrameMs = 112000 + 20;
// Runs the show's whole start-up into an offscreen context of the given size
// (title and loading drawn, music loaded and started on a silent output).
bool startShowOffscreen(int width, int height, bool withMusic);
// Why startShowOffscreen failed: no offscreen context, or what the GL lacks.
const char* offscreenShowFailure();
// Draws the show's frame for a song clock value and reads it back as RGB.
void renderShowFrame(uint32_t songMs, std::vector<uint8_t>* rgb);

// The show as a film (`video`): film frame f, at heard time f / fps, is the
// show's frame at the clock of the audio block heard then.
constexpr int FilmFps = 60;
// The song offline from playSong's reset state, `blocks` 884-frame blocks:
// the clock of each into `clocks` and, unless `wavPath` is empty, the audio
// as a 16-bit stereo WAV there. False when the song cannot be rendered.
bool renderShowAudio(long blocks, std::vector<int>* clocks, const std::string& wavPath);
// Blocks enough for the whole show and a little more.
long filmBlocks();
// The clock film frame `frame` is drawn at; -1 past the blocks in `clocks`.
long filmFrameClock(const std::vector<int>& clocks, long frame, int fps);
// The frame the film at FilmFps shows when the clock reaches `songMs`: the
// film's earlier frames are drawn first (unseen), so the title, held cameras
// and inherited GL state are what the show played in order has at that
// moment. Needs startShowOffscreen first; false when the song cannot render.
bool renderFilmedShowFrame(uint32_t songMs, std::vector<uint8_t>* rgb);

// ---- embedded assets --------------------------------------------------------

struct AssetDirectory;
// One embedded blob exactly as the show holds it.
struct EmbeddedAsset {
    std::string name;       // its directory name, or "song", "patchN"
    const uint8_t* bytes;
    uint32_t size;
    int row;                // row in its directory or index in its table; -1 for a single blob
    int records;            // stored record count; -1 when the format has none
};
// One kind of embedded content, listed by `assets` and reachable by `asset`.
// A directory kind names its table; any other kind gives a `list` function.
struct EmbeddedAssetKind {
    const char* title;
    const AssetDirectory* directory;
    void (*list)(std::vector<EmbeddedAsset>* assets);
};
extern const EmbeddedAssetKind embeddedAssetKinds[];
extern const int embeddedAssetKindCount;
// The assets of one kind in stored order (a directory's used rows; byte 1 of
// each blob is its record count, as in texture scripts and scene streams).
std::vector<EmbeddedAsset> listEmbeddedAssets(const EmbeddedAssetKind& kind);
// The first asset of any kind with this name; false when none has it.
bool findEmbeddedAsset(const std::string& name, EmbeddedAsset* asset);

// ---- textures ---------------------------------------------------------------

// Names whose images the scene loader mirrors (pixel x takes pixel 255 - x) before upload.
bool isMirroredTextureName(const std::string& name);
void mirrorTextureRows(uint32_t* image);
// RGB bytes (top row first) of a 256 x 256 texture image, tiled `tiles` x `tiles`.
std::vector<uint8_t> textureImageRGB(const uint32_t* image, int tiles);
// Runs a stored script into a fresh image, uncached; false with the reason
// when the generator refuses the script.
bool renderTextureScript(const uint8_t* script, uint32_t size, std::vector<uint32_t>* image, std::string* error);
// Compiles a texture source file; its problems go to stderr as file:line: message.
bool compileTextureFile(const std::string& path, std::vector<uint8_t>* script);
// Writes a stored script by the output's suffix: .png renders it (mirrored
// as the scene loader would when `mirror`), .ptx.txt gives its text form,
// .bin its bytes. Returns the command's exit code.
int writeTextureOutput(const char* command, const uint8_t* script, uint32_t size, const std::string& output,
                       bool mirror);
bool isTextureOutputName(const std::string& output);
// The image's 262144 bytes exactly: little-endian words, first row first, fourth byte included.
bool writeTextureRaw(const std::string& path, const uint32_t* image);

// A tiny built-in 5 x 7 bitmap font for labels: draws `text` into an RGB
// image with its top-left at (x, y), each font pixel `scale` x `scale`.
void drawLabel(uint8_t* rgb, int width, int height, int x, int y, const std::string& text, int scale,
               uint8_t r, uint8_t g, uint8_t b);
int labelWidth(const std::string& text, int scale);

// ---- music: songs, offline renders, the XM export ------------------------

struct Song;
// The embedded song through the in-memory file and the synthesizer.
Song* loadEmbeddedSong();
// A module stream held in memory, its sample data read from the stream.
Song* loadSongStream(const std::vector<uint8_t>& stream);
bool readFileBytes(const std::string& path, std::vector<uint8_t>* bytes);
// Renders `blocks` blocks of `song` offline from playSong's reset state into
// a .wav (16-bit stereo, libsndfile) or .raw file, and, when `clockPath` is
// not empty, one "block,timeMs,order,row" line per block. With `blocks` 0 it
// stops at the song's end: the block in which the order position goes back
// from the last entry (where the song would start again; for a song of one
// entry, where its row goes back), at most MaxSongFileBlocks. Both files are made before rendering and appear only
// whole. Returns the exit code.
constexpr long MaxSongFileBlocks = 600L * 44100 / 884;   // ten minutes
struct SongBlock;
// The song's end, as renderSongFile finds it: `block` follows `previous`.
bool endsSong(const Song* song, const SongBlock& previous, const SongBlock& block);
int renderSongFile(const char* command, Song* song, long blocks, const std::string& output,
                   const std::string& clockPath);
// The song as a standard Extended Module file (row-major patterns,
// instruments with their 16-bit samples delta-coded).
void exportXm(const Song* song, std::vector<uint8_t>* bytes);
// The module stream (sample data included) of an Extended Module file with
// 64-row patterns and linear frequencies, as `xm` writes it; false with the
// reason for anything else.
bool isXmFile(const std::vector<uint8_t>& bytes);
bool streamFromXm(const std::vector<uint8_t>& xm, std::vector<uint8_t>* stream, std::string* error);
// A dense 16-channel module stream (sample data included) for benchmarks.
std::vector<uint8_t> denseSongStream();
// A song source text (content/song layout) compiled and loaded as the show
// loads its block, samples synthesised; null with `error` when it does not.
Song* loadSongSource(const std::string& path, std::string* error);

// A stem: the channels and instruments (0-based, as `sample N`) left
// sounding; bit i for number i.
struct SongStem {
    uint64_t channels = ~uint64_t(0);
    uint64_t instruments = ~uint64_t(0);
};
// "0,3,11" to a mask of numbers below `limit`; false when malformed or empty.
bool parseIndexList(const std::string& text, int limit, uint64_t* mask);
// Edits a loaded song so that only the stem sounds: other channels' cells
// are emptied (speed and tempo effects kept) and other instruments' samples
// silenced, so every kept voice plays exactly as in the whole mix.
void keepSongStem(Song* song, const SongStem& stem);

// A whole offline render kept in memory, with the clock of every block.
struct SongPcm {
    static constexpr int Rate = 44100;
    struct Block {
        int timeMs, order, row;
    };
    std::vector<int16_t> pcm;   // stereo frames, left first
    std::vector<Block> blocks;
    int blockFrames = 0;
    long frames() const { return long(pcm.size() / 2); }
    // First frame of the first block whose clock has reached `ms`.
    long frameAtClock(int ms) const;
};
// Renders from playSong's reset state until a block's clock passes `endMs`
// (or `maxBlocks` blocks). False when the song cannot be played.
bool renderSongPcm(Song* song, int endMs, long maxBlocks, SongPcm* out);

// The show's cuts at which the music is measured for contrast.
struct SongCut {
    const char* name;
    int ms;
};
extern const SongCut songCuts[];
extern const int songCutCount;

struct SongStats {
    static constexpr int FinalChordRow = 60;   // of the last order entry: the closing tempo's rows
    static constexpr int RingOutMs = 111000;   // the final chord has died away by then
    struct Section {
        const char* name;
        int fromMs, toMs;   // toMs -1: to the end of the render
        double rmsDb, peakDb;
    };
    struct Window {
        double db = 0, audioSeconds = 0;
        int clockMs = 0;
    };
    struct Dc {
        double fromSeconds, leftPercent, rightPercent;
    };
    struct Cut {
        const char* name;
        int ms;
        double beforeDb, afterDb;   // RMS of the 2 s before and after
    };
    std::vector<Section> sections;
    double rmsDb = 0, peakDb = 0;
    long clippedSamples = 0;          // at 32767 or -32768
    int finalChordMs = 0;
    Window quietest;                  // 50 ms, from quietFromMs to the final chord
    Window quietestWithChord;         // the same to RingOutMs
    double below20HzDb = 0;           // energy below 20 Hz against the whole, both sides
    std::vector<Dc> dc;               // per 10 s of audio
    double worstDcPercent = 0;
    std::vector<Cut> cuts;            // one per songCuts entry
    double balanceDb = 0;             // left RMS against right RMS
};
// Levels in dBFS (0 dB: a full-scale square wave), 50 ms windows every 5 ms.
SongStats analyseSongPcm(const SongPcm& pcm, int quietFromMs = 7000);
