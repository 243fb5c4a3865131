# A Debian package of the installed files: cpack -G DEB in the build folder.
set(MERVANE_MAINTAINER "Mervane developers <developers@mervane.org>"
  CACHE STRING "The maintainer named in the packages")

set(CPACK_PACKAGE_NAME mervane)
set(CPACK_PACKAGE_VENDOR Mervane)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT ${MERVANE_MAINTAINER})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "prepare photographs for publishing")
set(CPACK_PACKAGE_DESCRIPTION
  "Mervane readies a photograph for the web or for print in one window: it
puts a title into the picture, adds a frame (plain, or with a band for the
title), blends a watermark, turns, resizes, sharpens and crops it, and saves
it as JPEG, PNG, GIF, BMP or EMF. About forty file types are read, among them
JPEG, PNG, GIF, TIFF, TGA, PCX and PSD.
.
mervane-convert applies the same routines from the command line, to one
picture or to a whole folder.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${MERVANE_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The libraries come from dpkg-shlibdeps; Qt's platform plugins, the fonts
# that stand in for the design's fonts and the photo codec libraries
# (cmake/CodecLibraries.cmake) are loaded at run time.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
list(JOIN MERVANE_CODEC_PACKAGES ", " codec_packages)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, fonts-liberation")
if(codec_packages)
  string(APPEND CPACK_DEBIAN_PACKAGE_DEPENDS ", ${codec_packages}")
endif()
# Qt's Wayland platform plugin lets the window run natively on a Wayland
# desktop; without it Mervane runs there through XWayland.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-wayland")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

set(CPACK_SOURCE_GENERATOR TGZ)
set(CPACK_SOURCE_IGNORE_FILES "/\\\\.git/" "/build[^/]*/" "/wt-[^/]*/")

include(CPack)
