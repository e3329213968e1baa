// An environment variable changed for one scope.
//
//   zr_testkit::ScopedEnv lang("LANG", "tr_TR.UTF-8");   // set until the end of the scope
//   zr_testkit::ScopedEnv no_proxy("HTTPS_PROXY", {});   // removed until the end of the scope
//   EXPECT_EQ(zr_testkit::env_value("LANG"), "tr_TR.UTF-8");
//
// The old value (or its absence) comes back when the object goes. The environment is
// process-wide: change it before the test starts threads that read it.
#pragma once

#include <optional>
#include <string>

namespace zr_testkit {

// The variable's value, or nullopt when it is not set (an empty value is set).
std::optional<std::string> env_value(const char* name);

class ScopedEnv {
public:
    ScopedEnv(std::string name, std::optional<std::string> value);
    ~ScopedEnv();
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    std::string name_;
    std::optional<std::string> old_;
};

}  // namespace zr_testkit
