// Applying documents pulled from other users of a shared company to the books.
// FIXME: the least the shell's hook needs until the document exchange is built:
// meta documents are applied, every other kind is reported as a problem.
#pragma once
#include <string>
#include <vector>

#include "cloud/sync.h"

class Db;

namespace docsync {

// How an apply went: documents applied and deleted, and one line per document
// that failed ("kind uid: message").
struct ApplyResult {
    int applied = 0;
    int deleted = 0;
    std::vector<std::string> problems;
};

// Applies the documents in one savepoint "docsync" with the capture off, each
// in its own savepoint "one": a failing document is rolled back alone and listed.
ApplyResult apply_docs(Db& db, const std::vector<Doc>& docs);

}
