// The setup every texture upload shares: a new name bound with its wrap mode
// and filters, and packed rows uploaded with byte alignment.
#pragma once

// GL_CLAMP_TO_EDGE where the GL offers edge clamping, else GL_CLAMP.
int mapWrapMode();
// Generates *texture and binds it to GL_TEXTURE_2D with the given wrap mode
// (both axes) and filters. Changes the GL_TEXTURE_2D binding.
void makeBoundTexture(unsigned int* texture, int wrap, int minFilter, int magFilter);

// Runs upload with GL_UNPACK_ALIGNMENT 1, since our pictures' rows are packed
// without padding, and puts the caller's alignment back after.
template <typename Upload>
void uploadPackedRows(Upload upload);

int currentUnpackAlignment();
void setUnpackAlignment(int alignment);

template <typename Upload>
void uploadPackedRows(Upload upload)
{
    const int alignment = currentUnpackAlignment();
    setUnpackAlignment(1);
    upload();
    setUnpackAlignment(alignment);
}
