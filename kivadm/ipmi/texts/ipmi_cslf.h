// Registration of the SDR walk with the SEL text library (the library that
// names the sensor of an event by walking the SDR repository).
#pragma once

typedef void* (*CSLFFirstRecordFn)(void* context);
typedef void* (*CSLFNextRecordFn)(void* previous, void* context);
typedef void* (*CSLFConvertFn)(void* record, void* context);

// Registration record: first-record callback, next-record callback, converter.
struct CSLFAttachInfo {
  CSLFFirstRecordFn first;
  CSLFNextRecordFn next;
  CSLFConvertFn convert;
};

// Stores the two walk callbacks process-wide.
void CSLFAttach(const CSLFAttachInfo* info);
// Does nothing: the callbacks stay registered.
void CSLFDetach(void);

// The registered callbacks (null before the first CSLFAttach).
CSLFFirstRecordFn CSLFGetFirstRecordFn(void);
CSLFNextRecordFn CSLFGetNextRecordFn(void);
