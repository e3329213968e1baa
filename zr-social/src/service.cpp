#include "zr_social/service.hpp"

#include "zr_net/client.hpp"

namespace zr_social::service {

SocialService::SocialService(SocialSettings settings, std::shared_ptr<const zr_net::client::HttpClient> client)
    : settings_(std::move(settings)), client_(std::move(client)) {}

std::optional<std::uint64_t> SocialService::begin_session(std::string token, std::optional<std::vector<std::string>> features) {
    if (settings_.base_url.empty() || !client_) return std::nullopt;
    std::lock_guard lock(mutex_);
    SocialSession session;
    session.id = ++last_id_;
    session.client = client_;
    session.base_url = settings_.base_url;
    session.token = std::move(token);
    session.request_timeout = settings_.request_timeout;
    session.features = std::move(features);
    session_ = std::move(session);
    return last_id_;
}

void SocialService::end_session(std::uint64_t id) {
    std::lock_guard lock(mutex_);
    if (session_ && session_->id == id) session_.reset();
}

std::optional<SocialSession> SocialService::current() const {
    std::lock_guard lock(mutex_);
    return session_;
}

}  // namespace zr_social::service
