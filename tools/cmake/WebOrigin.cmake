# url_origin(<url> [ORIGIN <var>] [HOST <var>])
#
# The origin of a hierarchical URL as a browser serializes it:
# "scheme://host[:port]" with scheme and host in lower case and the scheme's
# default port left out, or "null" for a URL without one (a scheme other than
# http, https, ws, wss and ftp, or no host). HOST is the host alone, empty
# when there is none.
function(url_origin url)
  cmake_parse_arguments(ARG "" "ORIGIN;HOST" "" ${ARGN})
  set(origin "null")
  set(host "")
  string(STRIP "${url}" url)
  if(url MATCHES "^([A-Za-z][A-Za-z0-9+.-]*)://([^/?#]*)")
    string(TOLOWER "${CMAKE_MATCH_1}" scheme)
    set(authority "${CMAKE_MATCH_2}")
    # User name and password come before the last "@".
    string(FIND "${authority}" "@" at REVERSE)
    if(at GREATER_EQUAL 0)
      math(EXPR at "${at} + 1")
      string(SUBSTRING "${authority}" ${at} -1 authority)
    endif()
    set(host_chars "A-Za-z0-9._~!$&'()*+,;=%-")
    if(authority MATCHES "^(\\[[0-9A-Fa-f:.]+\\]|[${host_chars}]+)(:([0-9]*))?$")
      string(TOLOWER "${CMAKE_MATCH_1}" host)
      string(REGEX REPLACE "^0+([0-9])" "\\1" port "${CMAKE_MATCH_3}")
      set(default_port_http 80)
      set(default_port_ws 80)
      set(default_port_https 443)
      set(default_port_wss 443)
      set(default_port_ftp 21)
      string(LENGTH "${port}" port_length)
      if(port_length GREATER 5 OR port GREATER 65535)
        set(host "")
      elseif(DEFINED default_port_${scheme})
        if(port STREQUAL "" OR port EQUAL default_port_${scheme})
          set(origin "${scheme}://${host}")
        else()
          set(origin "${scheme}://${host}:${port}")
        endif()
      endif()
    endif()
  endif()
  if(ARG_ORIGIN)
    set(${ARG_ORIGIN} "${origin}" PARENT_SCOPE)
  endif()
  if(ARG_HOST)
    set(${ARG_HOST} "${host}" PARENT_SCOPE)
  endif()
endfunction()

# web_url_problem(<url> <maker domain> <development origin> <var>)
#
# Why the pages of the web application at <url> could call nothing of the
# shell, or empty when they can: the URL must be an origin alone (no path, no
# trailing "/", the sign-in path is appended to it), https on a subdomain of
# the maker's domain on the default port, or the local development origin.
function(web_url_problem url maker_domain dev_origin var)
  string(STRIP "${url}" url)
  url_origin("${url}" ORIGIN origin HOST host)
  url_origin("${dev_origin}" ORIGIN dev)
  string(TOLOWER "${maker_domain}" maker)
  string(LENGTH "${maker}" maker_length)
  string(LENGTH "${host}" host_length)
  math(EXPR prefix_length "${host_length} - ${maker_length} - 1")
  set(on_maker_domain FALSE)
  if(prefix_length GREATER 0)
    string(SUBSTRING "${host}" ${prefix_length} -1 suffix)
    if(suffix STREQUAL ".${maker}" AND origin STREQUAL "https://${host}")
      set(on_maker_domain TRUE)
    endif()
  endif()
  set(problem "")
  if(origin STREQUAL "null")
    set(problem "`${url}` is not a URL with an http or https origin")
  elseif(NOT url MATCHES "^[A-Za-z][A-Za-z0-9+.-]*://[^/?#]*$")
    set(problem "`${url}` has more than an origin: give it without a path or a trailing \"/\"")
  elseif(NOT on_maker_domain AND NOT origin STREQUAL dev)
    string(CONCAT problem "the origin `${origin}` of `${url}` is neither https on a subdomain of the maker's "
                "domain (https://*.${maker_domain}, QUORVANTA_MAKER_DOMAIN) nor the local "
                "development origin `${dev_origin}` (QUORVANTA_DEV_ORIGIN): its pages could call "
                "nothing of the shell")
  endif()
  set(${var} "${problem}" PARENT_SCOPE)
endfunction()
