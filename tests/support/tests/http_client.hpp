// A small blocking libcurl client for the test kit's own tests.
#pragma once

#include <curl/curl.h>
#include <strings.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace zr_testkit::test {

struct Fetched {
    CURLcode code = CURLE_OK;
    long status = 0;
    std::string body;
    std::vector<std::string> headers;  // "Name: value" lines of the last answer
    std::string error;

    std::optional<std::string> header(std::string_view name) const {
        for (const auto& line : headers) {
            auto colon = line.find(':');
            if (colon == std::string::npos || colon != name.size())
                continue;
            if (strncasecmp(line.data(), name.data(), name.size()) == 0) {
                auto value = line.substr(colon + 1);
                value.erase(0, value.find_first_not_of(' '));
                value.erase(value.find_last_not_of("\r\n ") + 1);
                return value;
            }
        }
        return std::nullopt;
    }
};

struct FetchOptions {
    std::string method = "GET";
    std::vector<std::string> headers{};
    std::optional<std::string> body{};
    std::optional<std::filesystem::path> ca_file{};  // empty: the system's store
    std::vector<std::string> resolve{};              // CURLOPT_RESOLVE entries
};

// One easy handle, so that consecutive fetches reuse a kept-alive connection.
class HttpClient {
public:
    HttpClient() : handle_(curl_easy_init()) {}
    ~HttpClient() { curl_easy_cleanup(handle_); }
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    Fetched fetch(const std::string& url, const FetchOptions& options = {}) {
        Fetched fetched;
        char error[CURL_ERROR_SIZE] = {};
        curl_slist* headers = nullptr;
        for (const auto& header : options.headers)
            headers = curl_slist_append(headers, header.c_str());
        curl_slist* resolve = nullptr;
        for (const auto& entry : options.resolve)
            resolve = curl_slist_append(resolve, entry.c_str());

        curl_easy_reset(handle_);
        curl_easy_setopt(handle_, CURLOPT_URL, url.c_str());
        curl_easy_setopt(handle_, CURLOPT_NOPROXY, "*");
        curl_easy_setopt(handle_, CURLOPT_TIMEOUT_MS, 20000L);
        curl_easy_setopt(handle_, CURLOPT_ERRORBUFFER, error);
        curl_easy_setopt(handle_, CURLOPT_HTTPHEADER, headers);
        curl_easy_setopt(handle_, CURLOPT_RESOLVE, resolve);
        curl_easy_setopt(handle_, CURLOPT_HTTP_VERSION, CURL_HTTP_VERSION_1_1);
        if (options.ca_file)
            curl_easy_setopt(handle_, CURLOPT_CAINFO, options.ca_file->c_str());
        if (options.method == "HEAD")
            curl_easy_setopt(handle_, CURLOPT_NOBODY, 1L);
        else if (options.method != "GET")
            curl_easy_setopt(handle_, CURLOPT_CUSTOMREQUEST, options.method.c_str());
        if (options.body) {
            curl_easy_setopt(handle_, CURLOPT_POSTFIELDS, options.body->data());
            curl_easy_setopt(handle_, CURLOPT_POSTFIELDSIZE, static_cast<long>(options.body->size()));
        }
        curl_easy_setopt(handle_, CURLOPT_WRITEFUNCTION, &append);
        curl_easy_setopt(handle_, CURLOPT_WRITEDATA, &fetched.body);
        curl_easy_setopt(handle_, CURLOPT_HEADERFUNCTION, &add_header);
        curl_easy_setopt(handle_, CURLOPT_HEADERDATA, &fetched.headers);

        fetched.code = curl_easy_perform(handle_);
        curl_easy_getinfo(handle_, CURLINFO_RESPONSE_CODE, &fetched.status);
        fetched.error = error;
        curl_slist_free_all(headers);
        curl_slist_free_all(resolve);
        return fetched;
    }

private:
    static std::size_t append(char* data, std::size_t size, std::size_t count, void* target) {
        static_cast<std::string*>(target)->append(data, size * count);
        return size * count;
    }
    static std::size_t add_header(char* data, std::size_t size, std::size_t count, void* target) {
        auto& headers = *static_cast<std::vector<std::string>*>(target);
        std::string line(data, size * count);
        if (line.starts_with("HTTP/"))
            headers.clear();  // a new answer (after a redirect or 100 Continue)
        headers.push_back(std::move(line));
        return size * count;
    }

    CURL* handle_;
};

inline Fetched fetch(const std::string& url, const FetchOptions& options = {}) {
    HttpClient client;
    return client.fetch(url, options);
}

}  // namespace zr_testkit::test
