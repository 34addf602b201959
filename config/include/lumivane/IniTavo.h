#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "lumivane/IniAccess.h"
#include "lumivane/PathRules.h"

namespace lumivane {

enum class TIniTavoDefaultDir : uint8_t { ddApplication = 0, ddWindows = 1, ddNone = 2 };
enum class TIniTavoFence : uint8_t { fnDoubleQuote = 0, fnParenthesis = 1, fnVer11Mode = 2, fnNone = 3 };

// Where TIniTavo resolves bare file names: the path rules, the executable's full path (its folder
// with trailing separator is the application folder) and the folder that stands for the Windows
// directory.
struct IniTavoEnvironment {
    const PathRules* rules = &PathRules::Native();
    std::string executablePath;
    std::string windowsFolder; // without trailing separator
    static IniTavoEnvironment Native();
};

// The INI store component: resolves the file path, fences strings and stores hex integers.
class TIniTavo {
public:
    explicit TIniTavo(IniTavoEnvironment env = IniTavoEnvironment::Native());

    TIniTavoDefaultDir DefaultDir() const { return m_defaultDir; }
    void SetDefaultDir(TIniTavoDefaultDir value);
    const std::string& FileName() const { return m_fileName; }
    void SetFileName(const std::string& value);
    TIniTavoFence Fence() const { return m_fence; }
    void SetFence(TIniTavoFence value);

    // Called once the properties are set: gives an empty FileName the default name.
    void Loaded();

    // The resolved path of the file.
    const std::string& Path() const;

    std::string ReadString(const std::string& section, const std::string& key, const std::string& def) const;
    void WriteString(const std::string& section, const std::string& key, const std::string& value);
    bool ReadBool(const std::string& section, const std::string& key, bool def) const;
    void WriteBool(const std::string& section, const std::string& key, bool value);
    int32_t ReadInteger(const std::string& section, const std::string& key, int32_t def) const;
    void WriteInteger(const std::string& section, const std::string& key, int32_t value);
    // Throws lumivane::Error("'$…' は整数ではありません") on a malformed value.
    int32_t ReadHex(const std::string& section, const std::string& key, int32_t def) const;
    void WriteHex(const std::string& section, const std::string& key, int32_t value);

private:
    void resolvePath();

    IniTavoEnvironment m_env;
    bool m_fenceUnassigned = true;
    std::unique_ptr<IniAccess> m_ini;
    TIniTavoDefaultDir m_defaultDir = TIniTavoDefaultDir::ddApplication;
    std::string m_fileName;
    TIniTavoFence m_fence = TIniTavoFence::fnNone;
};

// The platform's integer rules: optional blanks, sign, decimal digits, or hex after "$" or "0x".
// False when the text does not convert completely or overflows 32 bits.
bool TryStrToInt(const std::string& text, int32_t& value);

} // namespace lumivane
