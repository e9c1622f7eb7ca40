# cmake -P web_origin_test.cmake: url_origin against a table of URLs.
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/WebOrigin.cmake)

function(expect url origin host)
  url_origin("${url}" ORIGIN got_origin HOST got_host)
  if(NOT got_origin STREQUAL origin OR NOT got_host STREQUAL host)
    message(SEND_ERROR "url_origin(${url}): got `${got_origin}` `${got_host}`, "
                       "want `${origin}` `${host}`")
  endif()
endfunction()

expect("https://app.quorvanta.example" "https://app.quorvanta.example" "app.quorvanta.example")
expect("https://app.quorvanta.example/en/sign-in?x=1#top" "https://app.quorvanta.example"
       "app.quorvanta.example")
expect("http://localhost:5173" "http://localhost:5173" "localhost")
expect("http://localhost:5173/" "http://localhost:5173" "localhost")
expect("HTTPS://App.Quorvanta.EXAMPLE:443/" "https://app.quorvanta.example"
       "app.quorvanta.example")
expect("http://example.test:80" "http://example.test" "example.test")
expect("https://example.test:80" "https://example.test:80" "example.test")
expect("https://example.test:0443" "https://example.test" "example.test")
expect("https://example.test:" "https://example.test" "example.test")
expect("http://user:secret@example.test:8080/p" "http://example.test:8080" "example.test")
expect("http://[::1]:8080/" "http://[::1]:8080" "[::1]")
expect("http://127.0.0.1:5173" "http://127.0.0.1:5173" "127.0.0.1")
expect("  https://example.test  " "https://example.test" "example.test")
expect("https://example.test:65536" "null" "")
expect("https://example.test:123456" "null" "")
expect("https://ex\"ample.test" "null" "")
expect("https://" "null" "")
expect("quorvanta-einvoice://open/x" "null" "open")
expect("not a url" "null" "")
expect("" "null" "")
