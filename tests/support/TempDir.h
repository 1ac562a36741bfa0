/*
 * Makes a uniquely named folder under the system's temporary directory when constructed and
 * deletes the whole tree when destroyed. In between, names are resolved against that folder, and
 * files go in and out as whole byte vectors.
 */
#pragma once
// A fresh folder for one test, removed with everything in it afterwards.
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

class TempDir {
public:
    TempDir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "quorvel-test-XXXXXX").string();
        // mkdtemp replaces the six X's in the buffer it is given, so the string must be writable
        // and afterwards holds the real name.
        path_ = ::mkdtemp(pattern.data()) ? pattern : std::string();
    }
    ~TempDir() {
        std::error_code ec;
        // The error_code overload reports a failed removal without throwing out of the destructor.
        std::filesystem::remove_all(path_, ec);
    }
    const std::string& path() const { return path_; }
    std::string operator/(const std::string& name) const { return path_ + "/" + name; }

    void Write(const std::string& name, const std::vector<unsigned char>& bytes) const {
        std::filesystem::create_directories(std::filesystem::path(*this / name).parent_path());
        std::ofstream out(*this / name, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    std::vector<unsigned char> Read(const std::string& name) const {
        std::ifstream in(*this / name, std::ios::binary);
        return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), {});
    }

private:
    std::string path_;
};
