// The leak check over libcurl, trusting the system's CAs plus the build's extra CA.
#include "cloud/dnscloudchecker.h"

#include "qarn/buildconfig.h"
#include "utils/cipher.h"
#include "utils/version.h"

#include <cstdio>
#include <curl/curl.h>
#include <mutex>
#include <nlohmann/json.hpp>
#include <openssl/ssl.h>
#include <openssl/x509.h>

namespace Qarnet::Dnsward {

namespace {

// Fetches a series of HTTPS hosts, each named after a fresh random identifier, then asks the API
// host for its verdict on those identifiers. The names are new each time, so a resolver cannot
// answer them from its cache. Check drives the sequence through get, which resets and reuses the
// object's one curl handle; calls on the same object must therefore not overlap. appendBody and
// addExtraCa are callbacks that libcurl runs during a transfer.
size_t appendBody(char* data, size_t size, size_t count, void* target)
{
    static_cast<std::string*>(target)->append(data, size * count);
    // libcurl takes any other count as a write error and aborts the transfer.
    return size * count;
}

// Adds the extra CA to the store that already holds the system's certificates.
CURLcode addExtraCa(CURL*, void* sslContext, void* caFile)
{
    X509_STORE* store = SSL_CTX_get_cert_store(static_cast<SSL_CTX*>(sslContext));
    const char* file = static_cast<const char*>(caFile);
    if (store && file && *file)
        X509_STORE_load_file(store, file);
    // Returned even when the file did not load: the handshake then goes on with the certificates
    // already in the store.
    return CURLE_OK;
}

} // namespace

DnsCloudChecker::Config DnsCloudChecker::Config::fromBuild()
{
    Config config;
    config.leakDomain = QARN_LEAKTEST_DOMAIN;
    config.leakPort = QARN_LEAKTEST_PORT;
    config.apiHost = QARN_WEB_HOST;
    config.extraCaFile = QARN_EXTRA_CA_FILE;
    return config;
}

DnsCloudChecker::DnsCloudChecker(Config config) : m_config(std::move(config))
{
    // Global set-up is process-wide and must precede the first easy handle; call_once keeps it to
    // one run however many checkers are made.
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    while (!m_config.apiHost.empty() && m_config.apiHost.back() == '/')
        m_config.apiHost.pop_back();
    if (m_config.apiHost.find("://") == std::string::npos)
        m_config.apiHost = "https://" + m_config.apiHost;
    m_curl = curl_easy_init();
}

DnsCloudChecker::~DnsCloudChecker()
{
    if (m_curl)
        curl_easy_cleanup(static_cast<CURL*>(m_curl));
}

std::vector<std::string> DnsCloudChecker::headers()
{
    return {"Qarn-App-Locale: en", "Qarn-App-Platform: dns-checker",
            std::string("Qarn-Software: dns-checker-") + Version, "Accept: application/json"};
}

std::string DnsCloudChecker::probeUrl(const std::string& identifier) const
{
    std::string url = "https://" + identifier + "." + m_config.leakDomain;
    if (m_config.leakPort != 443)
        url += ":" + std::to_string(m_config.leakPort);
    return url + "/";
}

std::string DnsCloudChecker::resultUrl(const std::vector<std::string>& identifiers) const
{
    std::string joined;
    for (const std::string& id : identifiers)
        joined += (joined.empty() ? "" : ",") + id;
    return m_config.apiHost + "/v2/api/dnsleak?identifiers=" + joined;
}

DnsCloudChecker::Reply DnsCloudChecker::get(const std::string& url)
{
    Reply reply;
    CURL* curl = static_cast<CURL*>(m_curl);
    if (!curl) {
        reply.error = "cannot make an HTTPS client";
        return reply;
    }
    // The handle still points at the previous call's error buffer and body, which are gone by now.
    // The reset drops those options but keeps live connections and the DNS cache.
    curl_easy_reset(curl);
    curl_slist* list = nullptr;
    for (const std::string& h : headers())
        list = curl_slist_append(list, h.c_str());
    char errorText[CURL_ERROR_SIZE] = {0};
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, list);
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "https");
    // Keeps libcurl from using signals for its time-outs, which matters in a program with several
    // threads.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, static_cast<long>(m_config.connectLimit.count()));
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, static_cast<long>(m_config.requestLimit.count()));
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorText);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, appendBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &reply.body);
    if (!m_config.extraCaFile.empty()) {
        curl_easy_setopt(curl, CURLOPT_SSL_CTX_FUNCTION, addExtraCa);
        curl_easy_setopt(curl, CURLOPT_SSL_CTX_DATA, m_config.extraCaFile.c_str());
    }
    const CURLcode code = curl_easy_perform(curl);
    // libcurl does not copy the header list, so it can be freed only after the transfer.
    curl_slist_free_all(list);
    if (code != CURLE_OK) {
        // libcurl does not fill the buffer for every error, hence the general text as a fallback.
        reply.error = errorText[0] ? errorText : curl_easy_strerror(code);
        return reply;
    }
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &reply.status);
    // Means only that the transfer completed: a 404 also has ok set, and the caller has to look at
    // status.
    reply.ok = true;
    return reply;
}

LeakChecker::Result DnsCloudChecker::Check()
{
    Result result;
    std::vector<std::string> identifiers;
    for (int i = 0; i < kProbeCount; ++i) {
        const std::string id = Cipher::Rand(32);
        const Reply probe = get(probeUrl(id));
        // The first failed probe ends the series, but earlier ones still count: if the third
        // fails, two identifiers are judged.
        if (!probe.ok || probe.status != 200)
            break;
        identifiers.push_back(id);
    }
    if (identifiers.empty()) {
        result.error = "empty list of DNS requests";
        return result;
    }
    const Reply verdict = get(resultUrl(identifiers));
    if (!verdict.ok) {
        result.error = verdict.error;
        return result;
    }
    // The false argument turns parse exceptions off; bad input yields a discarded value.
    const nlohmann::json json = nlohmann::json::parse(verdict.body, nullptr, false);
    if (json.is_discarded() || !json.is_object()) {
        result.error = "leak reply is not a JSON object";
        return result;
    }
    result.ok = true;
    result.body = verdict.body;
    const auto success = json.find("success");
    // Anything but a boolean true counts as a leak, including a missing field or the string
    // "true".
    result.leak = !(success != json.end() && success->is_boolean() && success->get<bool>());
    if (result.leak) {
        std::fwrite(verdict.body.data(), 1, verdict.body.size(), stdout);
        std::fputc('\n', stdout);
        std::fflush(stdout);
    }
    return result;
}

} // namespace Qarnet::Dnsward
