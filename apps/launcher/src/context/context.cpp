#include "context/context.hpp"

#include <pthread.h>

#include <cstring>

#include "context/capabilities.hpp"
#include "context/icon.hpp"

namespace zorvanta_launcher_lib::context {

ApplicationContext build_context(zr_shell::StoredAssets assets) {
    AppConfiguration configuration;
    configuration.product_name = std::string(kProductName);
    configuration.executable_name = std::string(kExecutableName);
    configuration.identifier = std::string(kIdentifier);
    configuration.shell = shell_settings();
    configuration.build = build_settings();
    configuration.package = package_settings();
    configuration.plugins = plugin_settings();

    ApplicationContext context;
    context.configuration = std::move(configuration);
    context.assets = assets;
    context.package = package_facts();
    context.default_window_icon = window_icon();
    context.pattern = zr_shell::MessagingPattern::Direct;
    context.authority = call_authority();
    return context;
}

zr_shell::AppSetup ApplicationContext::shell_setup() const {
    zr_shell::AppSetup setup;
    setup.identity.identifier = configuration.identifier;
    setup.identity.name = configuration.product_name.value_or(package.name);
    setup.identity.version = configuration.version.value_or(package.version.to_string());
    setup.settings = configuration.shell;
    setup.assets = assets;
    setup.authority = authority;
    setup.window_icon = default_window_icon;
#ifdef ZR_DEBUG_BUILD
    setup.devtools = true;
#else
    setup.devtools = false;
#endif
    return setup;
}

std::string to_string(const ContextThreadError& error) {
    switch (error.kind) {
        case ContextThreadErrorKind::ThreadNotCreated:
            return "unable to create thread with 8MiB stack";
        case ContextThreadErrorKind::Panicked:
            return "the generated application context panicked during creation: " + error.detail;
    }
    return error.detail;
}

std::expected<ApplicationContext, ContextThreadError> build_context_on_thread(zr_shell::StoredAssets assets) {
    struct Job {
        zr_shell::StoredAssets assets;
        std::optional<ApplicationContext> context;
        std::string panic;
    } job{assets, std::nullopt, {}};
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setstacksize(&attributes, kContextStackSize);
    pthread_t thread;
    const int created = pthread_create(
        &thread, &attributes,
        [](void* data) -> void* {
            auto* job = static_cast<Job*>(data);
            try {
                job->context = build_context(job->assets);
            } catch (const std::exception& e) {
                job->panic = e.what();
            } catch (...) {
                job->panic = "unknown panic";
            }
            return nullptr;
        },
        &job);
    pthread_attr_destroy(&attributes);
    if (created != 0)
        return std::unexpected(ContextThreadError{ContextThreadErrorKind::ThreadNotCreated, std::strerror(created)});
    pthread_join(thread, nullptr);
    if (!job.context)
        return std::unexpected(ContextThreadError{ContextThreadErrorKind::Panicked, job.panic});
    return std::move(*job.context);
}

}  // namespace zorvanta_launcher_lib::context
