// The desktop background on Windows: the shell's Active Desktop object shows the page behind the
// desktop icons. Each call creates its own object and releases it before returning.
#include <windows.h>
#include <wininet.h>
#include <shlobj.h>

#include <cstdio>
#include <string>

#include "lumivane/Desktop.h"
#include "lumivane/Error.h"

namespace lumivane {

namespace {

const wchar_t* const kActiveDesktopClassId = L"{75048700-EF1F-11D0-9888-006097DEACF9}";
const IID kActiveDesktopInterfaceId = {0xF490EB00, 0x1240, 0x11D1, {0x98, 0x88, 0x00, 0x60, 0x97, 0xDE, 0xAC, 0xF9}};
constexpr int kPathUnits = 260; // 259 units and a terminating zero

// The system's text for a COM result, without trailing blanks and periods; "OLE エラー XXXXXXXX"
// when the system has none.
std::string ComErrorText(HRESULT result) {
    char* buffer = nullptr;
    DWORD length = FormatMessageA(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                      FORMAT_MESSAGE_IGNORE_INSERTS | FORMAT_MESSAGE_ARGUMENT_ARRAY,
                                  nullptr, static_cast<DWORD>(result), 0, reinterpret_cast<char*>(&buffer), 0,
                                  nullptr);
    std::string text(buffer ? buffer : "", buffer ? length : 0);
    if (buffer) {
        LocalFree(buffer);
    }
    while (!text.empty() && (static_cast<unsigned char>(text.back()) <= ' ' || text.back() == '.')) {
        text.pop_back();
    }
    if (text.empty()) {
        char code[16];
        std::snprintf(code, sizeof code, "%.8lX", static_cast<unsigned long>(result));
        text = std::string("OLE エラー ") + code;
    }
    return text;
}

// Owns one COM reference.
template <typename T> class ComRef {
public:
    ComRef() = default;
    ~ComRef() {
        if (m_ptr) {
            m_ptr->Release();
        }
    }
    ComRef(const ComRef&) = delete;
    ComRef& operator=(const ComRef&) = delete;
    T* get() const { return m_ptr; }
    void** out() { return reinterpret_cast<void**>(&m_ptr); }

private:
    T* m_ptr = nullptr;
};

void OpenActiveDesktop(ComRef<IUnknown>& unknown, ComRef<IActiveDesktop>& desktop) {
    CLSID classId{};
    CLSIDFromString(kActiveDesktopClassId, &classId);
    HRESULT result = CoCreateInstance(classId, nullptr, CLSCTX_INPROC_SERVER | CLSCTX_LOCAL_SERVER, IID_IUnknown,
                                      unknown.out());
    if (FAILED(result)) {
        throw Error(ComErrorText(result));
    }
    if (FAILED(unknown.get()->QueryInterface(kActiveDesktopInterfaceId, desktop.out()))) {
        throw Error("Interface はサポートされていません");
    }
}

} // namespace

void SetDesktopBackground(const std::string& path) {
    ComRef<IUnknown> unknown;
    ComRef<IActiveDesktop> desktop;
    OpenActiveDesktop(unknown, desktop);

    // A path that needs more than 259 units converts to nothing, which empties the setting.
    wchar_t buffer[kPathUnits] = {};
    if (!path.empty()) {
        int units = MultiByteToWideChar(CP_ACP, 0, path.data(), static_cast<int>(path.size()), buffer, kPathUnits - 1);
        buffer[units > 0 ? units : 0] = L'\0';
    }
    desktop.get()->SetWallpaper(buffer, 0);
    desktop.get()->ApplyChanges(AD_APPLY_ALL);
}

std::string CurrentDesktopBackground() {
    ComRef<IUnknown> unknown;
    ComRef<IActiveDesktop> desktop;
    OpenActiveDesktop(unknown, desktop);
    wchar_t buffer[MAX_PATH] = {};
    desktop.get()->GetWallpaper(buffer, MAX_PATH, 0);
    char bytes[MAX_PATH * 2] = {};
    int length = WideCharToMultiByte(CP_ACP, 0, buffer, -1, bytes, sizeof bytes, nullptr, nullptr);
    return length > 0 ? std::string(bytes, static_cast<std::size_t>(length - 1)) : std::string();
}

} // namespace lumivane
