// The module kadexa_download: the libcurl client and the libzip unpacking, handed to the
// program through one entry point when it first downloads.
#include "core/download/curl_http_client.h"
#include "core/download/download_library.h"

extern "C" __attribute__((visibility("default"))) const kadexa::DownloadModule*
kadexa_download_module() {
    static const kadexa::DownloadModule module{
        []() -> kadexa::HttpClient* { return new kadexa::CurlHttpClient(); },
        &kadexa::dl::Unzip_File};
    return &module;
}
