// FIXME: stand-in for putting a company online (upload_company), until the
// online account and the Tally and connection screens are built. It answers as
// an unusable account does; switching over is replacing standin::upload_company.
#pragma once

class App;

namespace standin {

// Acts only for an open company not linked online: "Sign in first" as an error.
void upload_company(App& app);

}
