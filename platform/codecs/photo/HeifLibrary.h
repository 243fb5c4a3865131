// SPDX-License-Identifier: MIT
// libheif's functions as the HEIF reader uses them, loaded the first time a
// HEIF picture is read (see platform/codecs/photo/SharedLibrary.h).
#pragma once

#include <libheif/heif.h>

#include "platform/codecs/photo/SharedLibrary.h"

// Lists each libheif function once and applies the macro F to every name, so the pointer table and
// its loading cannot drift apart. HeifApi expands the list with MERVANE_CODEC_POINTER to declare
// its members, and HeifLibrary() expands it with MERVANE_CODEC_RESOLVE to look each one up by the
// same spelling. F(heif_image_release), for example, becomes a null member heif_image_release and
// later a lookup of "heif_image_release". A name added here must be declared in heif.h and
// exported by the installed library, or no HEIF picture loads at all.
#define MERVANE_HEIF_FUNCTIONS(F)                   \
    F(heif_context_alloc)                           \
    F(heif_context_free)                            \
    F(heif_context_set_maximum_image_size_limit)    \
    F(heif_context_set_max_decoding_threads)        \
    F(heif_context_read_from_memory_without_copy)   \
    F(heif_context_get_primary_image_handle)        \
    F(heif_image_handle_release)                    \
    F(heif_image_handle_get_width)                  \
    F(heif_image_handle_get_height)                 \
    F(heif_image_handle_get_ispe_width)             \
    F(heif_image_handle_get_ispe_height)            \
    F(heif_image_handle_has_alpha_channel)          \
    F(heif_image_handle_is_premultiplied_alpha)     \
    F(heif_image_handle_get_luma_bits_per_pixel)    \
    F(heif_image_handle_get_raw_color_profile_size) \
    F(heif_image_handle_get_raw_color_profile)      \
    F(heif_image_handle_get_nclx_color_profile)     \
    F(heif_nclx_color_profile_free)                 \
    F(heif_image_handle_get_number_of_metadata_blocks) \
    F(heif_image_handle_get_list_of_metadata_block_IDs) \
    F(heif_image_handle_get_metadata_type)          \
    F(heif_image_handle_get_metadata_content_type)  \
    F(heif_image_handle_get_metadata_size)          \
    F(heif_image_handle_get_metadata)               \
    F(heif_decoding_options_alloc)                  \
    F(heif_decoding_options_free)                   \
    F(heif_decode_image)                            \
    F(heif_image_release)                           \
    F(heif_image_get_plane_readonly)                \
    F(heif_image_get_width)                         \
    F(heif_image_get_height)                        \
    F(heif_image_get_bits_per_pixel_range)

// A table made directly holds only null pointers; call through the one HeifLibrary() returns.
struct HeifApi {
    // decltype only reads the header's declarations, so the members create no link-time dependency
    // on libheif.
    MERVANE_HEIF_FUNCTIONS(MERVANE_CODEC_POINTER)
};

// Loads libheif once; throws Exception when it or one of its functions is missing.
const HeifApi& HeifLibrary();
