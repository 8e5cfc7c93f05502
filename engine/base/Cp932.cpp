#include "engine/base/Cp932.h"

#include <cerrno>
#include <iconv.h>
#include <stdexcept>

namespace {

// A conversion descriptor. iconv_t keeps shift state and is not thread-safe, so each thread keeps
// its own for each direction, opened on first use (opening one costs more than converting a line),
// and each conversion starts from the initial state.
class Converter {
public:
    Converter(const char* to, const char* from)
        : m_cd(::iconv_open(to, from))
    {
        if (m_cd == reinterpret_cast<iconv_t>(-1))
            throw std::runtime_error(std::string("iconv cannot convert ") + from + " to " + to);
    }
    ~Converter() { ::iconv_close(m_cd); }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    // Converts as much as it can; returns false at an input it cannot convert, with `in` left there.
    bool Convert(const char*& in, std::size_t& inLeft, std::string& out)
    {
        ::iconv(m_cd, nullptr, nullptr, nullptr, nullptr);
        char buffer[1024];
        while (inLeft > 0) {
            char* outPtr = buffer;
            std::size_t outLeft = sizeof buffer;
            char* inPtr = const_cast<char*>(in);
            const std::size_t rc = ::iconv(m_cd, &inPtr, &inLeft, &outPtr, &outLeft);
            const int error = errno;
            in = inPtr;
            out.append(buffer, static_cast<std::size_t>(outPtr - buffer));
            if (rc == static_cast<std::size_t>(-1) && error != E2BIG)
                return false;
        }
        return true;
    }

private:
    iconv_t m_cd;
};

} // namespace

std::optional<std::string> Utf8ToCp932(const std::string& utf8)
{
    thread_local Converter converter("CP932", "UTF-8");
    const char* in = utf8.data();
    std::size_t left = utf8.size();
    std::string out;
    if (!converter.Convert(in, left, out))
        return std::nullopt;
    // glibc writes a few characters the code page lacks as others without a word (¥ as its \, ‾ as
    // its ~, 〜 as its ～): such a text would come back changed, and a path would name another file.
    if (Cp932ToUtf8(out) != utf8)
        return std::nullopt;
    return out;
}

std::string Cp932ToUtf8(const std::string& cp932)
{
    thread_local Converter converter("UTF-8", "CP932");
    const char* in = cp932.data();
    std::size_t left = cp932.size();
    std::string out;
    while (!converter.Convert(in, left, out)) {
        out += "\xEF\xBF\xBD"; // U+FFFD for the byte that does not decode; go on after it
        ++in;
        --left;
    }
    return out;
}
