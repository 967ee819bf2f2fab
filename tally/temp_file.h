// A file of the Tally import's own: Tally's raw answer or a text decoded to UTF-8, kept
// on disk rather than in memory. Named in a folder the caller gives, removed when it goes;
// what a killed program left in that folder is removed when the next one is named there.
#pragma once
#include <string>

class TallyTempFile {
public:
    // Names a file in folder ("tally-<what>.part<pid>-<n>"); nothing is created yet.
    TallyTempFile(const std::string& folder, const std::string& what);
    ~TallyTempFile();
    TallyTempFile(const TallyTempFile&) = delete;
    TallyTempFile& operator=(const TallyTempFile&) = delete;
    const std::string& path() const { return m_path; }

private:
    std::string m_path;
};

// The folder holding a file: "." for a bare name.
std::string folder_of(const std::string& path);
