// A fresh folder for each file test, under the folder CMake hands the unit
// tests (SPANREL_UNIT_WORK_DIR), with the few file operations the tests use.
#pragma once

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace spanrel::test {

namespace fs = std::filesystem;

/// A fresh folder per test under the folder CMake hands in.
class WorkFolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = fs::path(SPANREL_UNIT_WORK_DIR) /
                  ::testing::UnitTest::GetInstance()->current_test_info()->name();
        fs::remove_all(folder_);
        fs::create_directories(folder_);
    }

    std::string path(const char* name) const {
        return (folder_ / name).string();
    }

    void write_file(const char* name, const std::string& content) const {
        std::ofstream(folder_ / name, std::ios::binary) << content;
    }

    std::string read_file(const char* name) const {
        std::ifstream file(folder_ / name, std::ios::binary);
        return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    }

    /// The names in the folder, sorted.
    std::vector<std::string> listing() const {
        std::vector<std::string> names;
        for (const fs::directory_entry& entry : fs::directory_iterator(folder_)) {
            names.push_back(entry.path().filename().string());
        }
        std::sort(names.begin(), names.end());
        return names;
    }

    fs::path folder_;
};

} // namespace spanrel::test
