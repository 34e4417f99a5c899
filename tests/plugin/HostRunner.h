/*
 * Tests launch zv_testhost through a shell command that sets HOME, collect each line of its
 * standard output along with its exit status, and decode the stereo float WAV files it leaves
 * behind. A test makes a TempDir, passes its path to runHost, and reads the printed lines through
 * RunResult::withPrefix. After that it loads audio with readWav and checks it with peak and
 * allFinite. The formats array gives each parameterised test one run per built plug-in.
 */
#pragma once
// Runs zv_testhost in a child process with its own HOME (so the plug-in's data
// folder is fresh) and reads what it prints and the WAV files it writes.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <iterator>
#include <sys/wait.h>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace zvhost
{
struct Format
{
    const char* label;
    const char* path;
};

// Passed to testing::ValuesIn, this runs every parameterised test twice, once per entry; each
// label becomes the test-name suffix.
inline const Format formats[] = { { "VST3", ZV_VST3_PATH }, { "VST2", ZV_VST2_PATH } };

/** A fresh temporary folder, removed when the object goes. */
struct TempDir
{
    TempDir()
    {
        char pattern[] = "/tmp/zv-host-XXXXXX";
        // mkdtemp rewrites the X characters inside the local buffer, so the result must be copied
        // into path before the buffer goes out of scope.
        path = mkdtemp(pattern);
    }
    // Deletes the whole tree through the shell; the path is wrapped in single quotes so the shell
    // treats it as one word.
    ~TempDir() { std::system(("rm -rf '" + path + "'").c_str()); }
    std::string path;
};

struct RunResult
{
    int exitCode = -1;
    std::vector<std::string> lines;

    // Uses rfind at position 0 as a starts-with test and returns, in output order, what follows
    // the prefix. For example, "value 3 0.5" with prefix "value " yields "3 0.5"; the result is
    // empty when no line matches.
    std::vector<std::string> withPrefix(const std::string& prefix) const
    {
        std::vector<std::string> out;
        for (const auto& l : lines)
            if (l.rfind(prefix, 0) == 0)
                out.push_back(l.substr(prefix.size()));
        return out;
    }
};

inline RunResult runHost(const std::string& home, const std::string& arguments)
{
    // stderr is thrown away so that only the host's stdout lines reach the parser; HOME applies to
    // the child alone.
    const std::string command = "HOME='" + home + "' '" ZV_TESTHOST "' " + arguments + " 2>/dev/null";
    RunResult result;
    if (FILE* pipe = popen(command.c_str(), "r"))
    {
        char buffer[4096];
        std::string pending;
        // fgets stops after 4095 characters, so a longer line comes in several pieces; pending
        // collects them until a newline ends the line.
        while (fgets(buffer, sizeof buffer, pipe) != nullptr)
        {
            pending += buffer;
            if (!pending.empty() && pending.back() == '\n')
            {
                pending.pop_back();
                result.lines.push_back(pending);
                pending.clear();
            }
        }
        // Keeps a final line that has no trailing newline.
        if (!pending.empty())
            result.lines.push_back(pending);
        const int status = pclose(pipe);
        // exitCode stays -1 when popen fails or the child ends by a signal.
        result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    return result;
}

/** Stereo float audio read from the 32-bit float WAV files zv_testhost writes. */
struct StereoAudio
{
    double sampleRate = 0;
    std::vector<float> left, right;
};

// Walks the RIFF chunks in order, and the fmt chunk has to come before data. Returns false on a
// bad header, a chunk that runs past the file's end, a format other than 2-channel 32-bit float,
// or no data chunk. Fields are copied raw, so they read correctly only on a little-endian machine.
inline bool readWav(const std::string& path, StereoAudio& out)
{
    std::ifstream in(path, std::ios::binary);
    std::vector<char> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (data.size() < 12 || std::string(data.data(), 4) != "RIFF" || std::string(data.data() + 8, 4) != "WAVE")
        return false;
    size_t pos = 12;
    int channels = 0, bits = 0, format = 0;
    while (pos + 8 <= data.size())
    {
        const std::string id(data.data() + pos, 4);
        uint32_t size;
        std::memcpy(&size, data.data() + pos + 4, 4);
        const size_t body = pos + 8;
        if (body + size > data.size())
            return false;
        if (id == "fmt ")
        {
            uint16_t f, c, b;
            uint32_t rate;
            std::memcpy(&f, data.data() + body, 2);
            std::memcpy(&c, data.data() + body + 2, 2);
            std::memcpy(&rate, data.data() + body + 4, 4);
            // Bits per sample sits at offset 14 of the fmt body, after the format tag, channel
            // count, sample rate, byte rate and block align.
            std::memcpy(&b, data.data() + body + 14, 2);
            format = f;
            channels = c;
            bits = b;
            out.sampleRate = rate;
        }
        else if (id == "data")
        {
            // Format 3 is IEEE float and 0xFFFE is the extensible wrapper.
            if (channels != 2 || bits != 32 || (format != 3 && format != 0xFFFE))
                return false;
            // Each frame holds eight bytes, a left float followed by a right float, so a data size
            // of 800 gives 100 frames.
            const size_t frames = size / 8;
            out.left.resize(frames);
            out.right.resize(frames);
            for (size_t i = 0; i < frames; ++i)
            {
                std::memcpy(&out.left[i], data.data() + body + i * 8, 4);
                std::memcpy(&out.right[i], data.data() + body + i * 8 + 4, 4);
            }
            return true;
        }
        // Chunk bodies are padded to an even length, so an odd size skips one extra byte.
        pos = body + size + (size & 1);
    }
    return false;
}

// Returns the largest absolute sample in [from, min(to, size)), or 0 when the range is empty.
inline float peak(const std::vector<float>& x, size_t from = 0, size_t to = SIZE_MAX)
{
    float p = 0;
    for (size_t i = from; i < std::min(to, x.size()); ++i)
        p = std::max(p, std::abs(x[i]));
    return p;
}

// Returns false on any NaN or infinity; an empty vector counts as finite.
inline bool allFinite(const std::vector<float>& x)
{
    for (float v : x)
        if (!std::isfinite(v))
            return false;
    return true;
}
} // namespace zvhost
