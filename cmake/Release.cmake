# SPDX-License-Identifier: MIT
# The releases, read from NEWS: the one place that gives the version and
# its release day. Each entry starts with a line "Mervane VERSION (YYYY-MM-DD)"
# followed by "  * " items, continued on indented lines.
#
# Sets MERVANE_NEWS_VERSION and MERVANE_RELEASE_DATE (the newest entry) and
# MERVANE_APPSTREAM_RELEASES (a <release> element for every entry). Read
# before project(), which takes the version from here.

file(STRINGS ${CMAKE_CURRENT_LIST_DIR}/../NEWS news_lines ENCODING UTF-8)
set(MERVANE_NEWS_VERSION)
set(MERVANE_RELEASE_DATE)
set(MERVANE_APPSTREAM_RELEASES)
set(news_item)
set(news_open FALSE)

macro(news_end_item)
  if(news_item)
    string(REPLACE "&" "&amp;" news_item "${news_item}")
    string(REPLACE "<" "&lt;" news_item "${news_item}")
    string(REPLACE ">" "&gt;" news_item "${news_item}")
    string(APPEND MERVANE_APPSTREAM_RELEASES "          <li>${news_item}</li>\n")
    set(news_item)
  endif()
endmacro()
macro(news_end_release)
  news_end_item()
  if(news_open)
    string(APPEND MERVANE_APPSTREAM_RELEASES "        </ul>\n      </description>\n    </release>\n")
    set(news_open FALSE)
  endif()
endmacro()

foreach(line IN LISTS news_lines)
  if(line MATCHES "^Mervane ([0-9]+(\\.[0-9]+)*) \\(([0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9])\\)$")
    news_end_release()
    if(NOT MERVANE_NEWS_VERSION)
      set(MERVANE_NEWS_VERSION ${CMAKE_MATCH_1})
      set(MERVANE_RELEASE_DATE ${CMAKE_MATCH_3})
    endif()
    string(APPEND MERVANE_APPSTREAM_RELEASES
      "    <release version=\"${CMAKE_MATCH_1}\" date=\"${CMAKE_MATCH_3}\">\n      <description>\n        <ul>\n")
    set(news_open TRUE)
  elseif(news_open AND line MATCHES "^  \\* (.*)$")
    news_end_item()
    set(news_item "${CMAKE_MATCH_1}")
  elseif(news_open AND news_item AND line MATCHES "^    +(.*)$")
    string(APPEND news_item " ${CMAKE_MATCH_1}")
  endif()
endforeach()
news_end_release()
if(NOT MERVANE_NEWS_VERSION)
  message(FATAL_ERROR "NEWS has no entry \"Mervane VERSION (YYYY-MM-DD)\"")
endif()
