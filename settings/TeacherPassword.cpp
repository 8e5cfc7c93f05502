#include "settings/TeacherPassword.h"

#include <sodium.h>

#include <dlfcn.h>

#include <algorithm>
#include <charconv>
#include <stdexcept>
#include <string_view>

namespace {

// libsodium's interactive limits: 64 MiB and two passes, well under a second on a school's machine.
constexpr unsigned long long kPasses = crypto_pwhash_OPSLIMIT_INTERACTIVE;
constexpr std::size_t kMemory = crypto_pwhash_MEMLIMIT_INTERACTIVE;
// What a stored hash may ask for: the moderate limits, above anything this program writes.
constexpr unsigned long long kMostPasses = crypto_pwhash_OPSLIMIT_MODERATE;
constexpr unsigned long long kMostMemoryKiB = crypto_pwhash_MEMLIMIT_MODERATE / 1024;

// libsodium, loaded the first time a password is set or tried (a start without one never maps it),
// and started. The functions the program calls, by their names in the library.
struct Sodium {
    decltype(&::crypto_pwhash_str_alg) hash;
    decltype(&::crypto_pwhash_str_verify) verify;
    decltype(&::crypto_pwhash_argon2id_str_needs_rehash) needsRehash;
};

template <typename Function> void Find(void* library, const char* name, Function& function)
{
    function = reinterpret_cast<Function>(dlsym(library, name));
    if (function == nullptr)
        throw std::runtime_error(
            "パスワードの暗号ライブラリ " PIKUNO_SODIUM_SONAME " に " + std::string(name) + " がありません");
}

Sodium LoadSodium()
{
    void* library = dlopen(PIKUNO_SODIUM_SONAME, RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr)
        throw std::runtime_error("パスワードの暗号ライブラリ " PIKUNO_SODIUM_SONAME " を読み込めません");
    int (*init)() = nullptr;
    Find(library, "sodium_init", init);
    if (init() < 0)
        throw std::runtime_error("パスワードの暗号ライブラリを使えません");
    Sodium sodium {};
    Find(library, "crypto_pwhash_str_alg", sodium.hash);
    Find(library, "crypto_pwhash_str_verify", sodium.verify);
    Find(library, "crypto_pwhash_argon2id_str_needs_rehash", sodium.needsRehash);
    return sodium; // the library stays loaded for the program's life
}

// Loaded once; a load that failed is tried again next time.
const Sodium& Library()
{
    static const Sodium sodium = LoadSodium();
    return sodium;
}

std::size_t CharacterCount(const std::string& text)
{
    std::size_t count = 0;
    for (const char c : text)
        count += (static_cast<unsigned char>(c) & 0xC0) != 0x80; // UTF-8: every byte that starts a character
    return count;
}

// The number after `name` ("m=", "t=") in the parameters "m=65536,t=2,p=1"; nothing when it is not there.
std::optional<unsigned long long> Parameter(std::string_view parameters, std::string_view name)
{
    for (std::size_t at = 0; at <= parameters.size();) {
        const std::size_t end = std::min(parameters.find(',', at), parameters.size());
        const std::string_view item = parameters.substr(at, end - at);
        if (item.starts_with(name)) {
            unsigned long long value = 0;
            const std::string_view digits = item.substr(name.size());
            const auto [next, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
            if (error != std::errc() || next != digits.data() + digits.size() || digits.empty())
                return std::nullopt;
            return value;
        }
        at = end + 1;
    }
    return std::nullopt;
}

} // namespace

std::optional<std::string> NewPasswordProblem(const std::string& password, const std::string& again)
{
    if (CharacterCount(password) < kShortestPassword)
        return "パスワードは " + std::to_string(kShortestPassword) + " 文字以上にしてください";
    if (password != again)
        return "二つのパスワードが違います。同じものを二回入れてください";
    return std::nullopt;
}

std::string HashPassword(const std::string& password)
{
    char hash[crypto_pwhash_STRBYTES];
    if (Library().hash(hash, password.data(), password.size(), kPasses, kMemory, crypto_pwhash_ALG_ARGON2ID13) != 0)
        throw std::runtime_error("パスワードを暗号にするためのメモリーが足りません");
    return hash;
}

bool IsPasswordHash(const std::string& text)
{
    constexpr std::string_view kPrefix = "$argon2id$v=19$";
    if (text.size() >= crypto_pwhash_STRBYTES || !text.starts_with(kPrefix))
        return false;
    const std::string_view rest = std::string_view(text).substr(kPrefix.size());
    const std::string_view parameters = rest.substr(0, rest.find('$'));
    const auto memory = Parameter(parameters, "m=");
    const auto passes = Parameter(parameters, "t=");
    if (!memory || !passes || *memory > kMostMemoryKiB || *passes > kMostPasses)
        return false;
    // -1 for a text that does not decode whole: salt and hash included.
    return Library().needsRehash(text.c_str(), kPasses, kMemory) >= 0;
}

bool PasswordMatches(const std::string& hash, const std::string& password)
{
    if (!IsPasswordHash(hash))
        return false;
    return Library().verify(hash.c_str(), password.data(), password.size()) == 0;
}
