export const ORIGIN = '@QUORVANTA_WEB_ORIGIN@';
