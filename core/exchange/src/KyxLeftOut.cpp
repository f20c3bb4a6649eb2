/*
 * Counts what an import could not take over, by kind, and turns the counts into one line for the
 * user. Objects arrive either with a kind already chosen or with an openNURBS object type that is
 * mapped to one; both ways end in the same counters. The text is built from those counters and a
 * name table that shares their numbering.
 */
#include "kyexchange/KyxLeftOut.h"

#include <windows.h>

#include "opennurbs.h"

namespace Ky {

namespace {

struct KindName {
    const wchar_t* one;
    const wchar_t* many;
    const wchar_t* japanese;  // one or many alike
};

// The rows stand in the order of Kind, because Text uses the counter's index as the row number. A
// new kind needs its row at the same place.
constexpr KindName kNames[] = {
    {L"curve", L"curves", L"曲線"},
    {L"surface", L"surfaces", L"サーフェス"},
    {L"annotation", L"annotations", L"注釈"},
    {L"text dot", L"text dots", L"テキストドット"},
    {L"hatch", L"hatches", L"ハッチング"},
    {L"light", L"lights", L"ライト"},
    {L"detail", L"details", L"詳細ビュー"},
    {L"clipping plane", L"clipping planes", L"クリッピング平面"},
    {L"extrusion", L"extrusions", L"押し出し"},
    {L"SubD object", L"SubD objects", L"SubDオブジェクト"},
    {L"other object", L"other objects", L"その他のオブジェクト"},
    {L"object without a layer", L"objects without a layer", L"レイヤのないオブジェクト"},
    {L"linked block", L"linked blocks", L"リンクブロック"},
    {L"block reference without its definition", L"block references without their definitions",
     L"定義のないブロック参照"},
    {L"hidden point", L"hidden points", L"非表示の点"},
    {L"mesh face with a corner outside the vertices", L"mesh faces with a corner outside the vertices",
     L"頂点の外を指すメッシュ面"},
    {L"mesh normal list of the wrong length", L"mesh normal lists of the wrong length",
     L"長さの合わないメッシュ法線リスト"},
    {L"mesh colour list of the wrong length", L"mesh colour lists of the wrong length",
     L"長さの合わないメッシュ色リスト"},
    {L"mesh texture point list of the wrong length", L"mesh texture point lists of the wrong length",
     L"長さの合わないメッシュテクスチャ座標リスト"},
};
// This catches a missing or surplus row, but not two rows in the wrong order.
static_assert(std::size(kNames) == static_cast<size_t>(KyxLeftOut::Kind::Count_));

}  // namespace

void KyxLeftOut::Add(Kind kind, long long count)
{
    // Zero and negative counts are ignored, so a counter never goes down and callers may pass an
    // empty result without checking.
    if (count > 0) m_counts[static_cast<size_t>(kind)] += count;
}

void KyxLeftOut::AddObject(unsigned int objectType, long long count)
{
    switch (objectType) {
        case ON::curve_object:
            Add(Kind::Curve, count);
            break;
        case ON::surface_object:
            Add(Kind::Surface, count);
            break;
        case ON::annotation_object:
            Add(Kind::Annotation, count);
            break;
        case ON::text_dot:
            Add(Kind::TextDot, count);
            break;
        case ON::hatch_object:
            Add(Kind::Hatch, count);
            break;
        case ON::light_object:
            Add(Kind::Light, count);
            break;
        case ON::detail_object:
            Add(Kind::Detail, count);
            break;
        case ON::clipplane_object:
            Add(Kind::ClippingPlane, count);
            break;
        case ON::extrusion_object:
            Add(Kind::Extrusion, count);
            break;
        case ON::subd_object:
            Add(Kind::SubD, count);
            break;
        // Types without a case of their own are still counted, so nothing passed in with a
        // positive count goes unreported.
        default:
            Add(Kind::OtherObject, count);
            break;
    }
}

bool KyxLeftOut::IsEmpty() const
{
    for (long long count : m_counts)
        if (count > 0) return false;
    return true;
}

std::wstring KyxLeftOut::Text() const
{
    // The language is asked for on each call and follows the calling thread's UI language, with
    // English wording for everything but Japanese.
    const bool japanese = PRIMARYLANGID(::GetThreadUILanguage()) == LANG_JAPANESE;
    std::wstring text;
    for (size_t k = 0; k < m_counts.size(); ++k) {
        if (m_counts[k] <= 0) continue;
        const std::wstring count = std::to_wstring(m_counts[k]);
        if (japanese) {
            // The heading is added with the first kind that has a count, so the text stays empty
            // when nothing was left out.
            text += text.empty() ? L"読み込まなかったもの: " : L"、";
            text += kNames[k].japanese + (L" " + count);
        } else {
            text += text.empty() ? L"left out: " : L", ";
            // One curve and three hatches give "left out: 1 curve, 3 hatches". The Japanese form
            // puts the name before the number and needs no plural.
            text += count + L" " + (m_counts[k] == 1 ? kNames[k].one : kNames[k].many);
        }
    }
    return text;
}

}  // namespace Ky
