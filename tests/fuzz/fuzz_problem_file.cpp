// LoadProblems on any bytes: it never crashes, stores at most 500 problems, every stored slot is a
// valid problem with a result from 0 to 10, and the table matches a plain line-by-line reading of
// the same bytes by the file rules (the fast scanner must agree with the obvious one).
#include "ProblemFile.h"
#include "QuizState.h"
#include "WindowMasks.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

struct Stored {
    std::int64_t left, right;
    char op;
};

// The rules, read the obvious way.
std::vector<Stored> Reference(const std::string& bytes)
{
    std::vector<Stored> stored;
    std::size_t pos = 0;
    while (pos < bytes.size() && stored.size() < 500) {
        if (bytes[pos] == 26)
            break;
        std::size_t lf = bytes.find('\n', pos);
        if (lf == std::string::npos)
            lf = bytes.size();
        std::string line;
        for (std::size_t i = pos; i < lf; ++i) {
            if (bytes[i] != '\r')
                line += bytes[i];
        }
        pos = lf + 1;
        std::string fields[3];
        int commas = 0;
        for (std::size_t i = 0; i < line.size(); ++i) {
            if (line[i] == ',')
                ++commas;
            if (i > 0 && line[i] == ',' && commas <= 3)
                continue;
            if (commas <= 2)
                fields[i == 0 ? 0 : commas] += line[i];
        }
        if (commas != 2 || !IsDigits(fields[0]) || !IsDigits(fields[2]) || !IsOperator(fields[1]))
            continue;
        std::int64_t numbers[2] = { 0, 0 };
        bool tooLarge = false;
        for (int k = 0; k < 2; ++k) {
            for (const char c : fields[k * 2]) {
                numbers[k] = numbers[k] * 10 + (c - '0');
                if (numbers[k] > 2147483647) {
                    tooLarge = true;
                    break;
                }
            }
        }
        if (tooLarge)
            continue;
        const std::int64_t result = fields[1] == "+" ? numbers[0] + numbers[1] : numbers[0] - numbers[1];
        if (result >= 0 && result <= 10)
            stored.push_back({ numbers[0], numbers[1], fields[1][0] });
    }
    return stored;
}

void Check(const std::vector<Stored>& expected)
{
    if (user.count < 0 || user.count > 500 || static_cast<std::size_t>(user.count) != expected.size())
        std::abort();
    for (int n = 1; n <= user.count; ++n) {
        const Problem& p = user.problems[n];
        const Stored& e = expected[static_cast<std::size_t>(n - 1)];
        if (!IsOperator(p.op) || !p.firstTry || p.left != e.left || p.right != e.right || p.op[0] != e.op)
            std::abort();
        const std::int64_t result = p.op == "+" ? std::int64_t { p.left } + p.right : std::int64_t { p.left } - p.right;
        if (result < 0 || result > 10)
            std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const std::string path = "/tmp/pikuno-fuzz-problems-" + std::to_string(::getpid()) + ".csv";
    FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr)
        std::abort();
    std::fwrite(data, 1, size, f);
    std::fclose(f);

    const std::vector<Stored> expected = Reference(std::string(reinterpret_cast<const char*>(data), size));
    static const bool avx2 = __builtin_cpu_supports("avx2");
    for (const ClassifyFunction classify : { ClassifyWindowSse2, avx2 ? ClassifyWindowAvx2 : ClassifyWindowSse2 }) {
        UseWindowClassifier(classify);
        ResetQuizState();
        user.problemFile = path;
        if (!LoadProblems())
            std::abort();
        Check(expected);
    }
    return 0;
}
