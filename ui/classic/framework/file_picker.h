// Choosing a file to read (the imports): the path in QV_PICK_FILE when that is set
// (empty: the user cancelled), else a Classic picker of ours over the folders, which
// lists the sub-folders first and then the files matching the current filter.
#pragma once
#include <functional>
#include <string>
#include <vector>

class App;

struct FileFilter {
    std::string description; // "Excel workbook (*.xlsx)"
    std::string pattern;     // "*.xlsx"; several joined by ";"; "*.*" any file
};

// `chosen` receives the full path of the file picked; it is not called on cancel.
void pick_file(App& app, const std::vector<FileFilter>& filters, std::function<void(const std::string& path)> chosen);

// Whether a file name matches a pattern of the filter ("*.xlsx", "*.*", "*").
bool file_matches(const std::string& name, const std::string& pattern);
