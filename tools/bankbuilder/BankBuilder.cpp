// zv_bankbuilder: turns the readable factory bank source (resources/factory-bank.txt)
// into the binary bank built into the plug-in: 128 ProgramRecords back to back,
// 857,088 bytes, no header.
//
//   zv_bankbuilder <factory-bank.txt> <VeltraneFactoryV4.ZorvanBank>
//
// The source holds one block per program, 0..127 in order:
//   program <number> "<name>"
//   <68 id=value pairs, separated by blanks and line breaks>
// Lines starting with # are comments. Every program must list the same ids in
// the same order (the parameter table's). Any mistake stops the build with a
// message naming the line; no output file is left behind.
#include "ProgramRecord.h"

#include <cctype>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace
{
// Each program must carry exactly this many pairs; check compares it with the pairs gathered after
// each program line.
constexpr int parametersPerProgram = 68;

// One id=value word; parse has already limited the id's length and characters and kept the value
// within 0..127.
struct Pair
{
    std::string id;
    int value;
};

struct Program
{
    // Stays -1 until the program line's number is parsed.
    int number = -1;
    std::string name;
    std::vector<Pair> pairs;
    // The program line's number, so that errors found later in check can point to it.
    int line = 0;
};

// Prints "file:line: error: message" and exits with status 1, which stops the build before
// anything is written.
[[noreturn]] void fail(const std::string& where, const std::string& message)
{
    std::cerr << where << ": error: " << message << "\n";
    std::exit(1);
}

// Casts to unsigned char because the <cctype> functions are undefined for negative char values
// other than EOF.
bool isIdCharacter(char c) { return std::islower((unsigned char) c) || std::isdigit((unsigned char) c) || c == '_'; }

// A program line starts a new Program, and any other line that is neither blank nor a comment adds
// pairs to the last Program; the counts and order are left to check.
std::vector<Program> parse(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        fail(path, "cannot read the file");

    std::vector<Program> programs;
    std::string line;
    int lineNumber = 0;
    while (std::getline(in, line))
    {
        ++lineNumber;
        const std::string where = path + ":" + std::to_string(lineNumber);
        // Removes a trailing carriage return so files with CRLF line ends parse the same; binary
        // mode keeps it in the line.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();

        const auto first = line.find_first_not_of(" \t");
        if (first == std::string::npos || line[first] == '#')
            continue;

        // The 8 characters compared include the trailing blank, so "programs" or "program" alone
        // on a line is not taken as a program line.
        if (line.compare(first, 8, "program ") == 0)
        {
            Program p;
            p.line = lineNumber;
            // The name runs from the first quote to the last, so it may contain quotes itself; if
            // both positions match, there is only one quote.
            const auto open = line.find('"');
            const auto close = line.rfind('"');
            if (open == std::string::npos || close == open)
                fail(where, "a program line is: program <number> \"<name>\"");
            // The text between the keyword and the quote: for program 12 "Bright" it is "12 ",
            // where >> reads 12 and ws reaches the end; "12a" leaves text unread and fails.
            const std::string number = line.substr(first + 8, open - first - 8);
            std::istringstream numberIn(number);
            if (!(numberIn >> p.number) || !(numberIn >> std::ws).eof())
                fail(where, "the program number is not a number");
            if (line.find_first_not_of(" \t", close + 1) != std::string::npos)
                fail(where, "text after the closing quote of the name");
            p.name = line.substr(open + 1, close - open - 1);
            // One byte of the field is kept for the terminating zero, which makeRecord's zeroing
            // supplies.
            if (p.name.size() > sizeof(ProgramRecord::name) - 1)
                fail(where, "the name is longer than 127 bytes");
            programs.push_back(std::move(p));
            continue;
        }

        if (programs.empty())
            fail(where, "id=value pairs before the first program line");

        std::istringstream words(line);
        std::string word;
        while (words >> word)
        {
            const auto equals = word.find('=');
            // Rejects a word with no '=', an empty id or an empty value; "a=b=c" passes here, but
            // the digit check on its value "b=c" rejects it.
            if (equals == std::string::npos || equals == 0 || equals + 1 == word.size())
                fail(where, "expected id=value, found \"" + word + "\"");
            Pair pair { word.substr(0, equals), 0 };
            if (pair.id.size() >= sizeof(ParameterSlot::id))
                fail(where, "the id \"" + pair.id + "\" is longer than 15 characters");
            for (char c : pair.id)
                if (!isIdCharacter(c))
                    fail(where, "the id \"" + pair.id + "\" holds a character other than a-z, 0-9 and _");
            const std::string value = word.substr(equals + 1);
            // At most three digits, so std::stoi cannot overflow, and a sign fails the digit test;
            // e.g. "255" passes here and is rejected as above 127.
            if (value.size() > 3 || value.find_first_not_of("0123456789") != std::string::npos)
                fail(where, "the value of " + pair.id + " is not an integer 0..127");
            pair.value = std::stoi(value);
            if (pair.value > 127)
                fail(where, "the value of " + pair.id + " is above 127");
            programs.back().pairs.push_back(pair);
        }
    }
    return programs;
}

// Program 0 sets the id order; each program is then checked for its number, its pair count,
// duplicate ids and the same id at each position as program 0.
void check(const std::string& path, const std::vector<Program>& programs)
{
    if ((int) programs.size() != numPrograms)
        fail(path, "expected " + std::to_string(numPrograms) + " programs, found " + std::to_string(programs.size()));

    for (int n = 0; n < numPrograms; ++n)
    {
        const auto& p = programs[(size_t) n];
        const std::string where = path + ":" + std::to_string(p.line);
        if (p.number != n)
            fail(where, "expected program " + std::to_string(n) + ", programs are listed 0..127 in order");
        if ((int) p.pairs.size() != parametersPerProgram)
            fail(where, "program " + std::to_string(n) + " has " + std::to_string(p.pairs.size()) + " parameters, expected 68");
        for (size_t i = 0; i < p.pairs.size(); ++i)
        {
            for (size_t j = 0; j < i; ++j)
                if (p.pairs[j].id == p.pairs[i].id)
                    fail(where, "program " + std::to_string(n) + " names " + p.pairs[i].id + " twice");
            if (p.pairs[i].id != programs[0].pairs[i].id)
                fail(where, "program " + std::to_string(n) + " lists " + p.pairs[i].id + " where program 0 lists "
                                + programs[0].pairs[i].id + ": every program lists the ids in the same order");
        }
    }
}

ProgramRecord makeRecord(const Program& p)
{
    ProgramRecord r;
    // Zeroing the whole record first leaves the unused name, category and id bytes (and any
    // padding) zero, which also terminates each copied string.
    std::memset(&r, 0, sizeof r);
    r.magic = programMagic;
    r.version = programVersion;
    std::memcpy(r.name, p.name.data(), p.name.size());
    std::memcpy(r.secondName, p.name.data(), p.name.size());
    std::strcpy(r.category, "Instrument|Synth");
    for (size_t i = 0; i < p.pairs.size(); ++i)
    {
        auto& slot = r.slots[i];
        std::memcpy(slot.id, p.pairs[i].id.data(), p.pairs[i].id.size());
        slot.value = p.pairs[i].value;
        // e.g. a value of 64 stores 64 / 127 = 0.504.
        slot.normValue = (float) p.pairs[i].value / 127.0f; // as the plug-in's init programs do
    }
    return r;
}

void write(const std::string& path, const std::vector<ProgramRecord>& bank)
{
    // Written under a temporary name and moved into place afterwards, so a failed write never
    // leaves a partial bank at path.
    const std::string temp = path + ".tmp";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        // The records are written as raw memory, so the file has exactly ProgramRecord's in-memory
        // byte layout.
        out.write(reinterpret_cast<const char*>(bank.data()), (std::streamsize) (bank.size() * sizeof(ProgramRecord)));
        out.flush();
        // The inner block ends after this check, which closes the stream before the file is moved.
        if (!out)
        {
            std::remove(temp.c_str());
            fail(path, "cannot write the bank");
        }
    }
    std::remove(path.c_str()); // rename does not replace on every platform
    if (std::rename(temp.c_str(), path.c_str()) != 0)
    {
        std::remove(temp.c_str());
        fail(path, "cannot move the bank into place");
    }
}
} // namespace

// Exits with 2 on a wrong argument count and with 1 from fail for any parse, check or write error.
int main(int argc, char** argv)
{
    if (argc != 3)
    {
        std::cerr << "usage: zv_bankbuilder <factory-bank.txt> <output.ZorvanBank>\n";
        return 2;
    }

    const auto programs = parse(argv[1]);
    check(argv[1], programs);

    std::vector<ProgramRecord> bank;
    for (const auto& p : programs)
        bank.push_back(makeRecord(p));
    // Checked at compile time, so a change to ProgramRecord's size stops the build of the tool
    // itself.
    static_assert(sizeof(ProgramRecord) * numPrograms == bankFileSize, "a bank is 128 records");

    write(argv[2], bank);
    return 0;
}
