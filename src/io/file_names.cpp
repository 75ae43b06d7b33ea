#include "io/file_names.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

namespace dxftzp {

namespace {

char asciiLower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// The name that a file of the folder `folder` stands for, with its folder.
std::string resolved(const std::vector<std::string>& names, const std::string& folder,
                     const std::string& wanted, bool* found = nullptr) {
    std::string name = nameInFolder(names, wanted);
    if (found != nullptr) *found = !name.empty();
    return folder + (name.empty() ? wanted : name);
}

bool endsInDxf(const std::string& name) {
    constexpr std::string_view kExtension = ".DXF";
    return name.size() > kExtension.size() &&
           equalIgnoringAsciiCase(std::string_view(name).substr(name.size() - kExtension.size()),
                                  kExtension);
}

}  // namespace

std::string fileStemOf(const std::string& projectName) {
    std::size_t slash = projectName.rfind('/');
    std::size_t base = slash == std::string::npos ? 0 : slash + 1;
    return projectName.substr(0, base) + projectName.substr(base, kStemChars);
}

std::string folderOf(const std::string& path) {
    std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

bool equalIgnoringAsciiCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (asciiLower(a[i]) != asciiLower(b[i])) return false;
    return true;
}

std::string nameInFolder(const std::vector<std::string>& names, std::string_view wanted) {
    const std::string* best = nullptr;
    for (const std::string& name : names) {
        if (name == wanted) return name;
        if (equalIgnoringAsciiCase(name, wanted) && (best == nullptr || name < *best)) best = &name;
    }
    return best != nullptr ? *best : std::string();
}

ProjectFiles findProjectFiles(const std::string& projectName,
                              const std::vector<std::string>& folderNames) {
    ProjectFiles f;
    f.projectName = projectName;
    f.fileStem = fileStemOf(projectName);
    // The folder part stays the same when ".DXF" is taken off: it holds no "/".
    const std::string folder = folderOf(f.fileStem);
    auto inFolder = [&](const std::string& extension, bool* found = nullptr) {
        return resolved(folderNames, folder, f.fileStem.substr(folder.size()) + extension, found);
    };
    f.dxfName = inFolder(".DXF", &f.dxfFound);
    if (!f.dxfFound && endsInDxf(projectName)) {
        f.projectName = projectName.substr(0, projectName.size() - 4);
        f.fileStem = fileStemOf(f.projectName);
        f.dxfName = inFolder(".DXF", &f.dxfFound);
    }
    f.insName = inFolder(".INS", &f.insFound);
    f.tzpName = inFolder(".TZP");
    return f;
}

namespace {

// Whether the entry is a folder, or a link to one.  An entry whose kind the
// listing does not give, or a link, is looked at; one that cannot be looked
// at (a dangling link) counts as a file.
bool isFolder(DIR* d, const dirent& e) {
    if (e.d_type == DT_DIR) return true;
    if (e.d_type != DT_UNKNOWN && e.d_type != DT_LNK) return false;
    struct stat st;
    return ::fstatat(::dirfd(d), e.d_name, &st, 0) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

std::vector<std::string> listFolder(const std::string& folder) {
    std::vector<std::string> names;
    DIR* d = ::opendir(folder.empty() ? "." : folder.c_str());
    if (d == nullptr) return names;
    while (const dirent* e = ::readdir(d)) {
        if (!isFolder(d, *e)) names.emplace_back(e->d_name);
    }
    ::closedir(d);
    return names;
}

}  // namespace dxftzp
