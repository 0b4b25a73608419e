#pragma once

#include <QtGlobal>

// The numbers by which the records of both kinds of metafile name the device's modes and styles.
namespace gdi {

enum MapMode {
    MmText = 1,
    MmLoMetric,
    MmHiMetric,
    MmLoEnglish,
    MmHiEnglish,
    MmTwips,
    MmIsotropic,
    MmAnisotropic
};

// How a new clipping region combines with the current one.
enum ClipMode { ClipAnd = 1, ClipOr, ClipXor, ClipDiff, ClipCopy };

// How a world transform combines with the current one.
enum WorldTransformMode { WorldIdentity = 1, WorldLeftMultiply, WorldRightMultiply, WorldSet };

enum BackgroundMode { BackgroundTransparent = 1, BackgroundOpaque = 2 };
enum PolygonFillMode { FillAlternate = 1, FillWinding = 2 };
enum ArcDirection { ArcsCounterClockwise = 1, ArcsClockwise = 2 };

// A pen's style word: the line style in its lowest four bits, then the end cap, the join and
// whether the pen is cosmetic (one pixel wide) or geometric.
enum PenStyle : quint32 {
    PenSolid,
    PenDash,
    PenDot,
    PenDashDot,
    PenDashDotDot,
    PenNull,
    PenInsideFrame,
    PenUserStyle
};
constexpr quint32 penStyleMask = 0x0000000F;
enum PenEndCap : quint32 {
    PenEndCapRound = 0x0000,
    PenEndCapSquare = 0x0100,
    PenEndCapFlat = 0x0200
};
constexpr quint32 penEndCapMask = 0x00000F00;
enum PenJoin : quint32 { PenJoinRound = 0x0000, PenJoinBevel = 0x1000, PenJoinMiter = 0x2000 };
constexpr quint32 penJoinMask = 0x0000F000;
constexpr quint32 penTypeMask = 0x000F0000; // zero: cosmetic

enum BrushStyle : quint32 { BrushSolid = 0, BrushNull = 1, BrushHatched = 2 };

// The family of a font, in the high four bits of its pitch and family byte.
enum FontFamily {
    FamilyDontCare = 0x00,
    FamilyRoman = 0x10,
    FamilySwiss = 0x20,
    FamilyModern = 0x30,
    FamilyScript = 0x40,
    FamilyDecorative = 0x50,
};
constexpr int fontFamilyMask = 0xF0;

// The kinds of the points of a drawing of lines and curves: the kind in two bits, and a bit that
// closes the figure at the point.
enum PointType : quint8 { PointLineTo = 0x2, PointBezierTo = 0x4, PointMoveTo = 0x6 };
constexpr quint8 pointTypeMask = 0x6;
constexpr quint8 pointClosesFigure = 0x1;

// Where the reference point of a text lies on the text's cell; the horizontal and the vertical
// place are fields of two bits each.
enum TextAlign : quint32 {
    TextAlignUpdatePosition = 0x01, // the text starts at the current position and moves it on
    TextAlignLeft = 0x00,
    TextAlignRight = 0x02,
    TextAlignCenter = 0x06,
    TextAlignTop = 0x00,
    TextAlignBottom = 0x08,
    TextAlignBaseline = 0x18,
};
constexpr quint32 textAlignHorizontalMask = 0x06;
constexpr quint32 textAlignVerticalMask = 0x18;

// Text output options of the records that draw text.
enum TextOption : quint32 {
    TextOpaque = 0x0002,
    TextClipped = 0x0004,
    TextGlyphIndex = 0x0010,
    // Every character has a vertical advance after its horizontal one.
    TextVerticalAdvances = 0x2000,
};

enum RasterOperation : quint32 {
    RopSrcCopy = 0x00CC0020,
    RopSrcPaint = 0x00EE0086,
    RopSrcAnd = 0x008800C6,
    RopSrcInvert = 0x00660046,
    RopNotSrcCopy = 0x00330008,
    RopPatCopy = 0x00F00021,
    RopPatInvert = 0x005A0049,
    RopDstInvert = 0x00550009,
    RopBlackness = 0x00000042,
    RopWhiteness = 0x00FF0062,
};

} // namespace gdi
