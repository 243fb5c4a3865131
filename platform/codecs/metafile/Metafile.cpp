// SPDX-License-Identifier: MIT
#include "platform/codecs/metafile/Metafile.h"

#include <QCoreApplication>
#include <QFile>
#include <QPainter>

#include "platform/codecs/metafile/EmfPlayer.h"
#include "platform/codecs/OutputFile.h"
#include "platform/codecs/metafile/WmfPlayer.h"

std::unique_ptr<TMetafile> TMetafile::FromData(ByteView data)
{
    auto m = std::make_unique<TMetafile>();
    if (EmfDocument::Recognise(data))
        m->emf_ = std::make_shared<const EmfDocument>(data);
    else if (WmfDocument::Recognise(data))
        m->wmf_ = std::make_shared<const WmfDocument>(data);
    else
        throw Exception(QCoreApplication::translate("Metafile", "Not a Windows metafile or enhanced metafile"));
    return m;
}

int TMetafile::Width() const { return emf_ ? emf_->Size().width() : wmf_ ? wmf_->Size().width() : 0; }

int TMetafile::Height() const { return emf_ ? emf_->Size().height() : wmf_ ? wmf_->Size().height() : 0; }

void TMetafile::Draw(QPainter& painter, const QRect& dest) const
{
    if (dest.isEmpty())
        return;
    // Playing never fails: records that do not fit were left out, and a
    // shortage of memory leaves the picture half drawn rather than a painter
    // in the middle of its work.
    try {
        if (emf_)
            emf_->Play(painter, QRectF(dest));
        else if (wmf_)
            wmf_->Play(painter, QRectF(dest));
    } catch (const std::exception&) {
    }
}

void TMetafile::SaveToFile(const QString& fileName) const
{
    const QByteArray& bytes = emf_ ? emf_->Bytes() : wmf_ ? wmf_->Bytes() : QByteArray();
    OutputFile out(fileName);
    out.Write(bytes.constData(), std::size_t(bytes.size()));
    out.Commit();
}

std::unique_ptr<TGraphic> LoadMetafile(ByteView data, const QString&) { return TMetafile::FromData(data); }
